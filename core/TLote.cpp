#include "TLote.h"

#include "TMemTable.h"
#include "TReformClassifier.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

TLote::TLote(const TListaLida &lida, const QString &nota)
    : m_nota(nota)
    , m_colunas(lida.colunasAtuais)
    , m_temDescricao(lida.colunaDescricao >= 0)
    , m_nomesOutras(lida.nomesOutras)
{
    QHash<QString, int> porChave;
    m_linhas.reserve(lida.itens.size());
    for (const TItemLista &item : lida.itens) {
        TLinhaLote l;
        l.item = item;
        l.gtin = TGtin::verifica(item.codigo);
        if (l.gtin.valido) {
            const auto it = porChave.constFind(l.gtin.chave);
            if (it != porChave.cend()) {
                l.consulta = it.value();
                l.duplicada = true;
            } else {
                l.consulta = int(m_consultas.size());
                porChave.insert(l.gtin.chave, l.consulta);
                TConsultaLote c;
                c.codigo = l.gtin.codigo;
                m_consultas.append(c);
            }
            m_linhasDe[l.consulta].append(int(m_linhas.size()));
        }
        m_linhas.append(std::move(l));
    }
}

QString TLote::identificador() const
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(m_nota.toUtf8());
    for (const TConsultaLote &c : m_consultas) {
        h.addData("\n");
        h.addData(c.codigo.toUtf8());
    }
    return QString::fromLatin1(h.result().toHex().left(24));
}

TSituacaoLote TLote::situacao(int linha) const
{
    const TLinhaLote &l = m_linhas.at(linha);
    if (l.consulta < 0)
        return TSituacaoLote::Invalido;
    return m_consultas.at(l.consulta).situacao;
}

namespace {
QString digitosSignificativos(const QString &texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            d += c;
    }
    qsizetype i = 0;
    while (i < d.size() - 1 && d.at(i) == u'0')
        ++i;
    return d.mid(i);
}
} // namespace

bool TLote::difere(const QString &daLista, const QString &daResposta)
{
    if (daLista.trimmed().isEmpty())
        return false;
    return digitosSignificativos(daLista) != digitosSignificativos(daResposta);
}

unsigned TLote::divergencias(int linha) const
{
    const TLinhaLote &l = m_linhas.at(linha);
    if (l.consulta < 0 || m_consultas.at(l.consulta).situacao != TSituacaoLote::Encontrado)
        return 0;
    const TDadosProduto &d = m_consultas.at(l.consulta).dados;
    unsigned m = 0;
    if (difere(l.item.ncm, d.ncm))
        m |= ColNcm;
    if (difere(l.item.cest, d.cest))
        m |= ColCest;
    // The shop's CST is the one it puts on the invoice: the invoice-type block's, or the
    // product's when the block has none.
    if (difere(l.item.cst, d.cstNota.isEmpty() ? d.cst : d.cstNota))
        m |= ColCst;
    if (difere(l.item.cfop, d.cfopNota))
        m |= ColCfop;
    // Without a usable NCM there is no cClassTrib of ours to hold the shop's against.
    const TReformClassification &reforma = m_consultas.at(l.consulta).reforma;
    if (reforma.valid && difere(l.item.cClassTrib, reforma.treatment.classification.code))
        m |= ColClassTrib;
    return m;
}

bool TLote::pertence(int linha, TFiltroLote filtro) const
{
    switch (filtro) {
    case TFiltroLote::Todos:
        return true;
    case TFiltroLote::Divergentes:
        return divergencias(linha) != 0;
    case TFiltroLote::NaoEncontrados:
        return situacao(linha) == TSituacaoLote::NaoEncontrado;
    case TFiltroLote::ComFalha:
        return situacao(linha) == TSituacaoLote::Falha;
    }
    return false;
}

namespace {
void contaReforma(TResumoLote &r, TReformCategory categoria)
{
    switch (categoria) {
    case TReformCategory::ZeroRate:
        ++r.aliquotaZero;
        break;
    case TReformCategory::Reduced:
        ++r.reduzidas;
        break;
    case TReformCategory::Full:
        ++r.integrais;
        break;
    case TReformCategory::ToCheck:
        ++r.aConferir;
        break;
    }
}
} // namespace

TResumoLote TLote::resumo() const
{
    TResumoLote r;
    r.linhas = int(m_linhas.size());
    for (int i = 0; i < r.linhas; ++i) {
        if (m_linhas.at(i).duplicada)
            ++r.duplicadas;
        switch (situacao(i)) {
        case TSituacaoLote::Invalido:
            ++r.invalidas;
            break;
        case TSituacaoLote::Pendente:
            ++r.pendentes;
            break;
        case TSituacaoLote::Encontrado:
            ++r.encontradas;
            if (divergencias(i))
                ++r.divergentes;
            contaReforma(r, m_consultas.at(m_linhas.at(i).consulta).reforma.category());
            break;
        case TSituacaoLote::NaoEncontrado:
            ++r.naoEncontradas;
            break;
        case TSituacaoLote::Falha:
            ++r.comFalha;
            break;
        }
    }
    return r;
}

void TLote::registra(
    int consulta, TSituacaoLote situacao, const QJsonObject &registro, const QString &erro, int tentativas)
{
    TConsultaLote &c = m_consultas[consulta];
    c.situacao = situacao;
    c.registro = registro;
    const bool encontrado = situacao == TSituacaoLote::Encontrado;
    c.dados = encontrado ? dadosDe(registro) : TDadosProduto();
    c.reforma = encontrado ? TReformClassifier::instance().classify(c.dados.ncm) : TReformClassification();
    c.erro = erro;
    c.tentativas = tentativas;
}

QJsonObject TLote::registroDe(const TMemTable &tabela)
{
    QJsonObject o;
    if (tabela.IsEmpty())
        return o;
    for (const TField &f : tabela.fields()) {
        const QVariant v = tabela.value(0, f.name);
        if (!v.isNull())
            o.insert(f.name, QJsonValue::fromVariant(v));
    }
    return o;
}

TDadosProduto TLote::dadosDe(const QJsonObject &registro)
{
    TMemTable t = TMemTable::produtosConsLayout();
    t.Open();
    try {
        t.LoadFromJson(QJsonDocument(QJsonArray { registro }).toJson(QJsonDocument::Compact));
    } catch (...) {
        return TDadosProduto(); // a record we wrote ourselves; unreadable only if edited by hand
    }
    t.First();
    return TDadosProduto::fromTable(t);
}

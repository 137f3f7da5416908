/*
 * Builds a batch from a list that has been read. Each line keeps its item, and each distinct valid
 * GTIN key gets one entry in m_consultas. Lines sharing a code are linked into a chain through
 * m_primeiraLinha and m_proximaLinha. registra stores an answer on a code, then recomputes the
 * divergence flags of every line in that code's chain, so divergencias, pertence and resumo only
 * read cached flags. Answers with the same NCM share one reform classification through
 * m_classificacoes.
 */
#include "TLote.h"

#include "TMemTable.h"
#include "TReformClassifier.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

TLote::TLote(const TListaLida &lida, QList<TItemLista> itens, const QString &nota)
    : m_nota(nota)
    , m_colunas(lida.colunasAtuais)
    , m_temDescricao(lida.colunaDescricao >= 0)
    , m_nomesOutras(lida.nomesOutras)
{
    // Maps a GTIN key to its index in m_consultas, so two spellings of a code that give the same
    // key share one lookup.
    QHash<qint64, int> porChave;
    QList<int> ultimaLinha; // per code: the end of its chain
    // Sized for the list at once: growing by doubling would hold the old and the new arrays.
    m_linhas.reserve(itens.size());
    m_consultas.reserve(itens.size());
    m_primeiraLinha.reserve(itens.size());
    ultimaLinha.reserve(itens.size());
    porChave.reserve(itens.size());
    // Every line starts as the end of a chain; a later line with the same code links it.
    m_proximaLinha.fill(-1, itens.size());
    // The non-const reference moves each item out of the by-value `itens`, so the list is left
    // holding moved-from items.
    for (TItemLista &item : itens) {
        const int linha = int(m_linhas.size());
        TLinhaLote l;
        l.item = std::move(item);
        const TGtin gtin = TGtin::verifica(l.item.codigo);
        // An invalid code keeps consulta -1 and joins no chain: the line is kept but nothing is
        // ever sent for it.
        if (gtin.valido) {
            const auto it = porChave.constFind(gtin.chave());
            if (it != porChave.cend()) {
                l.consulta = it.value();
                l.duplicada = true;
                m_proximaLinha[ultimaLinha.at(l.consulta)] = linha;
                ultimaLinha[l.consulta] = linha;
            } else {
                l.consulta = int(m_consultas.size());
                porChave.insert(gtin.chave(), l.consulta);
                TConsultaLote c;
                // The line's own text when it is the code as sent (the usual case): a long
                // list then holds each code once.
                c.codigo = gtin.codigo == l.item.codigo ? l.item.codigo : gtin.codigo;
                m_consultas.append(c);
                m_primeiraLinha.append(linha);
                ultimaLinha.append(linha);
            }
        }
        m_linhas.append(std::move(l));
    }
}

QList<int> TLote::linhasDe(int consulta) const
{
    QList<int> linhas;
    // value() turns an index outside the codes into -1, so an unknown code gives an empty list.
    for (int l = m_primeiraLinha.value(consulta, -1); l >= 0; l = m_proximaLinha.at(l))
        linhas.append(l);
    return linhas;
}

QString TLote::identificador() const
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(m_nota.toUtf8());
    // Only the distinct codes, in first-seen order, are hashed, so repeated or invalid lines do
    // not change the identifier.
    for (const TConsultaLote &c : m_consultas) {
        h.addData("\n");
        h.addData(c.codigo.toUtf8());
    }
    // 24 hex characters: the first 12 bytes of the SHA-256 digest.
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
// Keeps only ASCII digits, then drops leading zeros but always leaves the last digit. "0201.30.00"
// gives "2013000", "000" gives "0", and text without digits gives "".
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
    // A blank list value never differs, but a filled one against an empty answer does.
    if (daLista.trimmed().isEmpty())
        return false;
    return digitosSignificativos(daLista) != digitosSignificativos(daResposta);
}

unsigned TLote::comparaComResposta(const TLinhaLote &l) const
{
    // Only found codes are compared; lines that are pending, not found, failed or invalid get no
    // flags.
    if (l.consulta < 0 || m_consultas.at(l.consulta).situacao != TSituacaoLote::Encontrado)
        return 0;
    const TDadosProduto &d = m_consultas.at(l.consulta).dados();
    unsigned m = 0;
    if (difere(l.item.ncm(), d.ncm))
        m |= ColNcm;
    if (difere(l.item.cest(), d.cest))
        m |= ColCest;
    // The shop's CST is the one it puts on the invoice: the invoice-type block's, or the
    // product's when the block has none.
    if (difere(l.item.cst(), d.cstNota.isEmpty() ? d.cst : d.cstNota))
        m |= ColCst;
    // The CFOP is held only against the invoice-type block's value, with no product fallback.
    if (difere(l.item.cfop(), d.cfopNota))
        m |= ColCfop;
    // Without a usable NCM there is no cClassTrib of ours to hold the shop's against.
    const TReformClassification &reforma = m_consultas.at(l.consulta).reforma();
    if (reforma.valid && difere(l.item.cClassTrib(), reforma.treatment.classification.code))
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
    // Reached only for a value outside the enum.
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

// Counts lines, not codes: a code on three lines counts three times. Duplicated lines are also
// counted under their situation.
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
            // Divergences and classification categories are counted only for found lines.
            if (divergencias(i))
                ++r.divergentes;
            contaReforma(r, m_consultas.at(m_linhas.at(i).consulta).reforma().category());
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

// Replaces any earlier answer of the code. A not-found code with no error clears `resposta`. The
// cached flags of each line of the code are then recomputed, since they depend on the answer.
void TLote::registra(
    int consulta, TSituacaoLote situacao, const QJsonObject &registro, const QString &erro, int tentativas)
{
    TConsultaLote &c = m_consultas[consulta];
    c.situacao = situacao;
    c.tentativas = tentativas;
    if (situacao == TSituacaoLote::Encontrado) {
        // Passing the batch's cache lets codes with the same NCM share one classification.
        c.resposta = TRespostaLote::de(registro, m_classificacoes);
    } else if (!erro.isEmpty()) {
        auto falha = std::make_shared<TRespostaLote>();
        falha->erro = erro;
        c.resposta = std::move(falha);
    } else {
        c.resposta = nullptr;
    }
    for (int l = m_primeiraLinha.value(consulta, -1); l >= 0; l = m_proximaLinha.at(l))
        m_linhas[l].divergencias = quint8(comparaComResposta(m_linhas.at(l)));
}

std::shared_ptr<const TRespostaLote> TRespostaLote::de(const QJsonObject &registro)
{
    // A throwaway cache: the answer shares its classification with nothing.
    Classificacoes so;
    return de(registro, so);
}

std::shared_ptr<const TRespostaLote> TRespostaLote::de(const QJsonObject &registro, Classificacoes &feitas)
{
    auto r = std::make_shared<TRespostaLote>();
    r->registro = registro;
    r->dados = TLote::dadosDe(registro);
    // operator[] inserts an empty pointer for an NCM not seen yet, so classify runs once per NCM.
    // Example: 500 answers with one NCM classify once.
    std::shared_ptr<const TReformClassification> &reforma = feitas[r->dados.ncm];
    if (!reforma)
        reforma = std::make_shared<const TReformClassification>(
            TReformClassifier::instance().classify(r->dados.ncm));
    r->reforma = reforma;
    return r;
}

namespace {
const TRespostaLote &semResposta()
{
    // One shared empty answer, so each accessor can return a reference even when there is no
    // answer.
    static const TRespostaLote vazia;
    return vazia;
}
} // namespace

const QJsonObject &TConsultaLote::registro() const
{
    return (resposta ? *resposta : semResposta()).registro;
}

const TDadosProduto &TConsultaLote::dados() const
{
    return (resposta ? *resposta : semResposta()).dados;
}

const TReformClassification &TConsultaLote::reforma() const
{
    // A default-constructed classification stands in when there is no answer or the answer has
    // none.
    static const TReformClassification nenhuma;
    return resposta && resposta->reforma ? *resposta->reforma : nenhuma;
}

const QString &TConsultaLote::erro() const
{
    return (resposta ? *resposta : semResposta()).erro;
}

QJsonObject TLote::registroDe(const TMemTable &tabela)
{
    QJsonObject o;
    // Only row 0 is read; an empty table gives an empty object.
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
        // The record is wrapped in a one-element array so the table's JSON loader reads it as one
        // row.
        t.LoadFromJson(QJsonDocument(QJsonArray { registro }).toJson(QJsonDocument::Compact));
    } catch (...) {
        return TDadosProduto(); // a record we wrote ourselves; unreadable only if edited by hand
    }
    t.First();
    return TDadosProduto::fromTable(t);
}

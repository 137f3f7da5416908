#include "TLeitorLista.h"

#include "CancelToken.h"
#include "SystemFailure.h"
#include "TGtin.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

// Windows-1252's characters for 0x80..0x9F; the five unassigned bytes keep their Latin-1 value.
constexpr std::array<char16_t, 32> kCp1252Alto { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
    0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C,
    0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

QString deCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *p++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252Alto[b - 0x80] : char16_t(b));
    }
    return out;
}

// UTF-16 saved without a byte-order mark: mostly-Latin text has a zero in every other byte,
// on the odd bytes (little-endian) or the even ones (big-endian), and no zero on the others.
std::optional<QStringConverter::Encoding> utf16SemBom(QByteArrayView bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    const QByteArrayView amostra = bytes.first(std::min<qsizetype>(bytes.size(), 64 * 1024));
    qsizetype zerosPares = 0, zerosImpares = 0;
    for (qsizetype i = 0; i < amostra.size(); ++i) {
        if (amostra[i] == '\0')
            ++(i % 2 == 0 ? zerosPares : zerosImpares);
    }
    const qsizetype pares = amostra.size() / 2;
    if (zerosPares == 0 && zerosImpares * 2 >= pares)
        return QStringConverter::Utf16LE;
    if (zerosImpares == 0 && zerosPares * 2 >= pares)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// Text a person could have saved: no control characters but tab and line breaks.
bool pareceTexto(QStringView texto)
{
    return std::none_of(texto.cbegin(), texto.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            || c == QChar::ReplacementCharacter;
    });
}

// A cell or a record longer than any product list needs is cut here: a broken file must not
// make one line hold the memory of the whole file.
constexpr qsizetype kMaximoCelula = 4096;
constexpr qsizetype kMaximoCelulas = 1024;
// The records at the top that decide the layout (header, barcode column, other columns).
constexpr qsizetype kAmostra = 500;

struct Registro
{
    int linha = 0;
    QStringList celulas;
};

bool fimDeLinha(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Splits a text into records of cells, one record at a time, in a single pass: every
// character is looked at a bounded number of times whatever the quotes do.
class Separador
{
public:
    Separador(QStringView texto, QChar delim, qsizetype inicio, int primeiraLinha)
        : m_t(texto)
        , m_n(texto.size())
        , m_delim(delim)
        , m_i(inicio)
        , m_linha(primeiraLinha)
    {
    }

    // The next record; std::nullopt at the end. A record whose quote never closes is added to
    // `ruins` and lost up to the end of the line the quote opened on.
    std::optional<Registro> proximo(QList<TLinhaIgnorada> &ruins)
    {
        while (m_i < m_n) {
            Registro r;
            r.linha = m_linha;
            if (leRegistro(r))
                return r;
            ruins.append({ r.linha, QStringLiteral("Aspas abertas e não fechadas.") });
        }
        return std::nullopt;
    }

private:
    bool leRegistro(Registro &r)
    {
        QString celula;
        qsizetype trecho = m_i; // where the cell's text not yet in `celula` starts
        bool branca = true; // nothing but spaces so far: a quote here opens a quoted cell
        bool citada = false;
        // The text read since `trecho` joins the cell, up to kMaximoCelula. A plain cell is
        // copied once at its exact size: a list keeps a million of them.
        const auto juntaTrecho = [&] {
            const QStringView t = m_t.sliced(trecho, m_i - trecho);
            const qsizetype cabe = std::max<qsizetype>(0, kMaximoCelula - celula.size());
            if (celula.isEmpty())
                celula = t.first(std::min(t.size(), cabe)).toString();
            else
                celula += t.first(std::min(t.size(), cabe));
        };
        const auto fechaCelula = [&] {
            juntaTrecho();
            if (r.celulas.size() < kMaximoCelulas)
                r.celulas.append(std::move(celula));
            celula = QString();
            branca = true;
            citada = false;
        };
        while (m_i < m_n) {
            const QChar c = m_t[m_i];
            if (c == u'"' && branca && !citada) {
                const qsizetype fim = fechamento(m_i + 1);
                if (fim < 0) {
                    pulaLinha(m_i);
                    return false;
                }
                celula = desdobraAspas(m_t.sliced(m_i + 1, fim - m_i - 1)); // the spaces before it go
                citada = true;
                branca = false;
                m_i = fim + 1;
                trecho = m_i;
                continue;
            }
            if (!m_delim.isNull() && c == m_delim) {
                fechaCelula();
                trecho = ++m_i;
                continue;
            }
            if (fimDeLinha(c))
                break;
            branca = branca && c.isSpace();
            ++m_i;
        }
        fechaCelula();
        if (m_i < m_n) { // at a line break
            m_i += (m_t[m_i] == u'\r' && m_i + 1 < m_n && m_t[m_i + 1] == u'\n') ? 2 : 1;
            ++m_linha;
        }
        return true;
    }

    // The closing quote of a quoted cell whose text starts at `inicio` (doubled quotes are
    // text), or -1 when it never closes. A search that runs to the end happens once per text:
    // every quote after that start is then half of a doubled pair, so any later quoted cell
    // (it starts after a delimiter, a space or a line break, never on a pair's second half)
    // closes at the end of its run of quotes; and the line of a quote that never closes is
    // never read again.
    qsizetype fechamento(qsizetype inicio) const
    {
        qsizetype j = inicio;
        while (true) {
            const qsizetype k = m_t.indexOf(u'"', j);
            if (k < 0)
                return -1;
            if (k + 1 < m_n && m_t[k + 1] == u'"') {
                j = k + 2;
                continue;
            }
            return k;
        }
    }

    // A quoted cell's text: doubled quotes as one, cut at kMaximoCelula; its line breaks counted.
    QString desdobraAspas(QStringView dentro)
    {
        QString celula;
        for (qsizetype k = 0; k < dentro.size(); ++k) {
            const QChar c = dentro[k];
            if (c == u'\n' || (c == u'\r' && !(k + 1 < dentro.size() && dentro[k + 1] == u'\n')))
                ++m_linha;
            if (c == u'"')
                ++k; // the second of a doubled pair
            if (celula.size() < kMaximoCelula)
                celula += c;
        }
        return celula;
    }

    // Past the end of the line holding position `de`.
    void pulaLinha(qsizetype de)
    {
        qsizetype j = de;
        while (j < m_n && !fimDeLinha(m_t[j]))
            ++j;
        if (j < m_n)
            j += (m_t[j] == u'\r' && j + 1 < m_n && m_t[j + 1] == u'\n') ? 2 : 1;
        m_i = j;
        ++m_linha;
    }

    QStringView m_t;
    qsizetype m_n;
    QChar m_delim;
    qsizetype m_i;
    int m_linha;
};

// ="0123" is how a spreadsheet is told to keep a code as text; read it as its inside.
QString limpaCelula(const QString &bruta)
{
    QString c = bruta.trimmed();
    if (c.size() >= 3 && c.startsWith(QLatin1String("=\"")) && c.endsWith(u'"'))
        c = c.mid(2, c.size() - 3).trimmed();
    return c;
}

bool vazio(const Registro &r)
{
    return std::all_of(
        r.celulas.cbegin(), r.celulas.cend(), [](const QString &c) { return c.trimmed().isEmpty(); });
}

bool pareceCodigo(const QString &celula)
{
    QString c = limpaCelula(celula);
    c.remove(u' ');
    if (c.size() < 8 || c.size() > 14)
        return false;
    return std::all_of(c.cbegin(), c.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

bool temCodigo(const Registro &r)
{
    return std::any_of(r.celulas.cbegin(), r.celulas.cend(), pareceCodigo);
}

// A header cell rather than a mistyped code: more letters than digits.
bool maisLetras(const QString &celula)
{
    const auto letras = std::count_if(celula.cbegin(), celula.cend(), [](QChar c) { return c.isLetter(); });
    const auto digitos = std::count_if(celula.cbegin(), celula.cend(), [](QChar c) { return c.isDigit(); });
    return letras > digitos;
}

// Excel's first line "sep=;" names the delimiter; `fim` receives where the next line starts.
std::optional<QChar> delimitadorDeclarado(QStringView texto, qsizetype &fim)
{
    qsizetype j = 0;
    while (j < texto.size() && j < 16 && !fimDeLinha(texto[j]))
        ++j;
    const QStringView linha = texto.first(j);
    if (j == 16 || linha.size() < 5 || !linha.startsWith(QLatin1String("sep="), Qt::CaseInsensitive)
        || linha[4] == u'"' || !linha.sliced(5).trimmed().isEmpty())
        return std::nullopt;
    if (j < texto.size())
        j += (texto[j] == u'\r' && j + 1 < texto.size() && texto[j + 1] == u'\n') ? 2 : 1;
    fim = j;
    return linha[4];
}

// The delimiter that splits the first records into the same number (more than one) of cells.
QChar detectaDelimitador(QStringView texto)
{
    const QStringView amostra = texto.first(std::min<qsizetype>(texto.size(), 256 * 1024));
    QChar melhor;
    int melhorNota = 0;
    for (const QChar d : { QChar(u'\t'), QChar(u';'), QChar(u',') }) {
        if (!amostra.contains(d))
            continue;
        Separador s(amostra, d, 0, 1);
        QList<TLinhaIgnorada> ruins;
        QList<qsizetype> contagens;
        for (int lidos = 0; lidos < 60; ++lidos) {
            const std::optional<Registro> r = s.proximo(ruins);
            if (!r)
                break;
            if (!vazio(*r))
                contagens.append(r->celulas.size());
        }
        if (contagens.size() > 1 && amostra.size() < texto.size())
            contagens.removeLast(); // the sample may cut the last record short
        qsizetype moda = 0;
        int vezes = 0;
        for (const qsizetype c : std::as_const(contagens)) {
            const int v = int(contagens.count(c));
            if (c > 1 && (v > vezes || (v == vezes && c > moda))) {
                moda = c;
                vezes = v;
            }
        }
        if (vezes > melhorNota) {
            melhorNota = vezes;
            melhor = d;
        }
    }
    return melhor;
}

// The words of a header cell: accents and case dropped ("Nº" reads "no"), split at anything
// that is not a letter or a digit.
QStringList palavras(const QString &nome)
{
    const QString d = nome.normalized(QString::NormalizationForm_KD);
    QStringList out;
    QString atual;
    for (const QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            atual += c.toLower();
        } else if (!atual.isEmpty()) {
            out.append(atual);
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        out.append(atual);
    return out;
}

using Papel = TLeitorLista::Papel;

struct NomeConhecido
{
    const char *nome; // the words of the name joined, filler words left out
    Papel papel;
};

// How shops and point-of-sale systems head these columns.
constexpr NomeConhecido kNomes[] = {
    { "barra", Papel::Codigo },
    { "barras", Papel::Codigo },
    { "codbar", Papel::Codigo },
    { "upc", Papel::Codigo },
    { "cean", Papel::Codigo },
    { "ncm", Papel::Ncm },
    { "ncmsh", Papel::Ncm },
    { "codncm", Papel::Ncm },
    { "codigoncm", Papel::Ncm },
    { "classificacaofiscal", Papel::Ncm },
    { "classfiscal", Papel::Ncm },
    { "clasfiscal", Papel::Ncm },
    { "cest", Papel::Cest },
    { "codcest", Papel::Cest },
    { "codigocest", Papel::Cest },
    { "cst", Papel::Cst },
    { "csosn", Papel::Cst },
    { "cstcsosn", Papel::Cst },
    { "csticms", Papel::Cst },
    { "icmscst", Papel::Cst },
    { "codcst", Papel::Cst },
    { "codigocst", Papel::Cst },
    { "sittrib", Papel::Cst },
    { "sittributaria", Papel::Cst },
    { "situacaotrib", Papel::Cst },
    { "situacaotributaria", Papel::Cst },
    { "sittribicms", Papel::Cst },
    { "situacaotributariaicms", Papel::Cst },
    { "cfop", Papel::Cfop },
    { "codcfop", Papel::Cfop },
    { "codigocfop", Papel::Cfop },
    { "cclasstrib", Papel::ClassTrib },
    { "cclass", Papel::ClassTrib },
    { "classtrib", Papel::ClassTrib },
    { "classificacaotributaria", Papel::ClassTrib },
    { "codclassificacaotributaria", Papel::ClassTrib },
    { "codigoclassificacaotributaria", Papel::ClassTrib },
    { "descricao", Papel::Descricao },
    { "descricaoproduto", Papel::Descricao },
    { "descricaomercadoria", Papel::Descricao },
    { "descproduto", Papel::Descricao },
    { "desc", Papel::Descricao },
    { "descr", Papel::Descricao },
    { "produto", Papel::Descricao },
    { "nome", Papel::Descricao },
    { "nomeproduto", Papel::Descricao },
    { "mercadoria", Papel::Descricao },
    { "xprod", Papel::Descricao },
};
// Barcode columns also go by longer names: "Código de Barras EAN", "EAN-13", "GTIN/EAN".
constexpr const char *kPrefixosCodigo[] = { "codigobarra", "codbarra", "cbarra", "ean", "gtin", "codean",
    "codigoean", "codgtin", "codigogtin", "barcode" };
// A first word that names the column whatever follows it ("NCM atual", "CFOP Saída").
constexpr NomeConhecido kPrimeiraPalavra[]
    = { { "ncm", Papel::Ncm }, { "ncmsh", Papel::Ncm }, { "cest", Papel::Cest }, { "cst", Papel::Cst },
          { "csosn", Papel::Cst }, { "cfop", Papel::Cfop }, { "cclasstrib", Papel::ClassTrib } };
constexpr const char *kEnchimento[]
    = { "n", "no", "nr", "num", "numero", "o", "do", "da", "de", "dos", "das", "atual", "atuais" };
// Taxes whose CST or rate is not the ICMS one the list's columns are compared with.
constexpr const char *kOutrosTributos[] = { "pis", "cofins", "ipi" };
// The reform's taxes: of their columns only the classification code is compared.
constexpr const char *kTributosDaReforma[] = { "ibs", "cbs" };

template <typename Lista> bool contem(const Lista &lista, const QString &palavra)
{
    return std::any_of(
        std::begin(lista), std::end(lista), [&](const char *p) { return palavra == QLatin1String(p); });
}

// Spreadsheet column letters: 0 -> "A", 26 -> "AA".
QString letraDaColuna(int coluna)
{
    QString s;
    for (int c = coluna + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// Where the list's columns are, decided from its top records.
struct Disposicao
{
    int cabecalho = -1; // index of the header among the top records
    int codigo = 0;
    std::array<int, kColunasAtuais.size()> atuais { -1, -1, -1, -1, -1 };
    int descricao = -1;
    QList<int> outras;
};

int colunaPorConteudo(const QList<Registro> &topo)
{
    // A valid check digit counts double: an NCM column has 8 digits too.
    QList<int> notas;
    for (const Registro &r : topo) {
        if (notas.size() < r.celulas.size())
            notas.resize(r.celulas.size());
        for (int c = 0; c < r.celulas.size(); ++c) {
            if (pareceCodigo(r.celulas.at(c)))
                notas[c] += TGtin::verifica(limpaCelula(r.celulas.at(c))).valido ? 2 : 1;
        }
    }
    int melhor = 0;
    for (int c = 1; c < notas.size(); ++c) {
        if (notas.at(c) > notas.at(melhor))
            melhor = c;
    }
    return melhor;
}

Disposicao dispoe(const QList<Registro> &topo)
{
    Disposicao d;
    // A header holds no barcode and comes before the first one: the candidate naming the
    // most known columns, the lowest on a tie (a title above it may name one too).
    const auto primeiroDado = std::find_if(topo.cbegin(), topo.cend(), temCodigo) - topo.cbegin();
    const qsizetype limite = std::min<qsizetype>(primeiroDado, TLeitorLista::kLinhasAteCabecalho);
    int melhorNota = 0;
    for (qsizetype r = 0; r < limite; ++r) {
        const QStringList &cs = topo.at(r).celulas;
        const int nota = int(std::count_if(cs.cbegin(), cs.cend(),
            [](const QString &c) { return TLeitorLista::papelDoNome(limpaCelula(c)) != Papel::Nenhum; }));
        if (nota > 0 && nota >= melhorNota) {
            melhorNota = nota;
            d.cabecalho = int(r);
        }
    }
    int colunaNomeada = -1;
    if (d.cabecalho >= 0) {
        const QStringList &cs = topo.at(d.cabecalho).celulas;
        for (int c = 0; c < cs.size(); ++c) {
            const Papel p = TLeitorLista::papelDoNome(limpaCelula(cs.at(c)));
            int *onde = nullptr;
            switch (p) {
            case Papel::Codigo:
                onde = &colunaNomeada;
                break;
            case Papel::Ncm:
            case Papel::Cest:
            case Papel::Cst:
            case Papel::Cfop:
            case Papel::ClassTrib: // in the order of kColunasAtuais
                onde = &d.atuais[size_t(int(p) - int(Papel::Ncm))];
                break;
            case Papel::Descricao:
                onde = &d.descricao;
                break;
            case Papel::Nenhum:
                break;
            }
            if (onde && *onde < 0)
                *onde = c;
        }
    }
    d.codigo = colunaNomeada >= 0 ? colunaNomeada : colunaPorConteudo(topo);
    // Names we do not know: the record right above the first barcode, when its cell in the
    // barcode column is a word rather than a mistyped code.
    if (d.cabecalho < 0 && primeiroDado > 0 && primeiroDado < topo.size()
        && primeiroDado <= TLeitorLista::kLinhasAteCabecalho
        && maisLetras(limpaCelula(topo.at(primeiroDado - 1).celulas.value(d.codigo))))
        d.cabecalho = int(primeiroDado - 1);

    // Every other column that holds something, in the list's order.
    qsizetype largura = 0;
    for (const Registro &r : topo)
        largura = std::max(largura, r.celulas.size());
    for (int c = 0; c < largura; ++c) {
        if (c == d.codigo || c == d.descricao
            || std::find(d.atuais.cbegin(), d.atuais.cend(), c) != d.atuais.cend())
            continue;
        const bool usada = std::any_of(topo.cbegin() + std::max(0, d.cabecalho), topo.cend(),
            [c](const Registro &r) { return !r.celulas.value(c).trimmed().isEmpty(); });
        if (usada)
            d.outras.append(c);
    }
    return d;
}

bool soCodigos(const Disposicao &d)
{
    return d.descricao < 0 && d.outras.isEmpty()
        && std::all_of(d.atuais.cbegin(), d.atuais.cend(), [](int c) { return c < 0; });
}

TItemLista itemDe(const Registro &r, const Disposicao &d)
{
    const auto valor = [&r](int c) { return c >= 0 ? limpaCelula(r.celulas.value(c)) : QString(); };
    TItemLista item;
    item.linha = r.linha;
    item.codigo = valor(d.codigo);
    if (soCodigos(d))
        return item;
    item.celulas.reserve(TItemLista::Outras + d.outras.size());
    for (const int c : d.atuais) // in the order of TItemLista::Campo
        item.celulas.append(valor(c));
    item.celulas.append(valor(d.descricao));
    for (const int c : d.outras)
        item.celulas.append(valor(c));
    return item;
}

TListaLida falha(const QString &erro)
{
    TListaLida l;
    l.ok = false;
    l.erro = erro;
    return l;
}

// Records read between two looks at the task's stop flag.
constexpr int kPassoCancelamento = 4096;

TListaLida interpreta(QStringView texto)
{
    TListaLida lida;
    lida.ok = true;
    qsizetype inicio = 0;
    const std::optional<QChar> declarado = delimitadorDeclarado(texto, inicio);
    lida.delimitador = declarado ? *declarado : detectaDelimitador(texto);
    Separador separador(texto, lida.delimitador, inicio, declarado ? 2 : 1);

    QList<Registro> topo;
    while (topo.size() < kAmostra) {
        std::optional<Registro> r = separador.proximo(lida.ignoradas);
        if (!r)
            break;
        if (!vazio(*r))
            topo.append(std::move(*r));
    }
    if (topo.isEmpty())
        return lida;

    const Disposicao d = dispoe(topo);
    lida.cabecalho = d.cabecalho >= 0;
    lida.colunaCodigo = d.codigo;
    lida.colunaDescricao = d.descricao;
    lida.colunaAtual = d.atuais;
    lida.colunasOutras = d.outras;
    for (size_t b = 0; b < kColunasAtuais.size(); ++b) {
        if (d.atuais[b] >= 0)
            lida.colunasAtuais |= kColunasAtuais[b];
    }
    if (lida.cabecalho) {
        const Registro &cab = topo.at(d.cabecalho);
        lida.linhaCabecalho = cab.linha;
        for (const QString &c : cab.celulas)
            lida.nomes.append(limpaCelula(c));
        for (int r = 0; r < d.cabecalho; ++r)
            lida.ignoradas.append(
                { topo.at(r).linha, QStringLiteral("Acima do cabeçalho; não é um produto.") });
    }
    for (const int c : d.outras) {
        const QString nome = lida.nomes.value(c);
        lida.nomesOutras.append(nome.isEmpty() ? QStringLiteral("Coluna %1").arg(letraDaColuna(c)) : nome);
    }

    const auto acrescenta = [&](const Registro &r) {
        TItemLista item = itemDe(r, d);
        if (item.codigo.isEmpty())
            lida.ignoradas.append({ r.linha, QStringLiteral("Linha sem código de barras.") });
        else
            lida.itens.append(std::move(item));
    };
    for (int r = std::max(0, d.cabecalho + 1); r < topo.size(); ++r)
        acrescenta(topo.at(r));
    topo.clear();
    // One item per line at most: sized once, where growing by doubling held up to twice that.
    lida.itens.reserve(std::min<qsizetype>(texto.count(u'\n') + 1, TLeitorLista::kMaximoLinhas));
    const zn4::CancelToken cancelamento = zn4::CancelToken::current();
    for (int lidos = 0; std::optional<Registro> r = separador.proximo(lida.ignoradas); ++lidos) {
        if (!vazio(*r))
            acrescenta(*r);
        if (lida.itens.size() + lida.ignoradas.size() > TLeitorLista::kMaximoLinhas)
            return falha(TLeitorLista::textoLongaDemais());
        // A list being read for a window that closed is not read to its end.
        if (lidos % kPassoCancelamento == 0 && cancelamento.cancelled())
            return falha(QStringLiteral("Leitura da lista interrompida."));
    }
    std::stable_sort(lida.ignoradas.begin(), lida.ignoradas.end(),
        [](const TLinhaIgnorada &x, const TLinhaIgnorada &y) { return x.linha < y.linha; });
    return lida;
}

} // namespace

void TItemLista::setCampo(Campo c, const QString &valor)
{
    if (celulas.size() < Outras)
        celulas.resize(Outras);
    celulas[c] = valor;
}

void TItemLista::setOutras(const QStringList &valores)
{
    celulas.resize(Outras);
    celulas += valores;
}

TLeitorLista::Papel TLeitorLista::papelDoNome(const QString &nome)
{
    QStringList ps = palavras(nome);
    if (std::any_of(ps.cbegin(), ps.cend(), [](const QString &p) { return contem(kOutrosTributos, p); }))
        return Papel::Nenhum;
    ps.removeIf([](const QString &p) { return contem(kEnchimento, p); });
    const bool daReforma = ps.removeIf([](const QString &p) { return contem(kTributosDaReforma, p); }) > 0;
    if (ps.isEmpty())
        return Papel::Nenhum;
    if (daReforma) {
        const Papel p = papelDoNome(ps.join(u' '));
        return p == Papel::ClassTrib ? p : Papel::Nenhum;
    }
    const QString junto = ps.join(QString());
    for (const NomeConhecido &n : kNomes) {
        if (junto == QLatin1String(n.nome))
            return n.papel;
    }
    for (const char *p : kPrefixosCodigo) {
        if (junto.startsWith(QLatin1String(p)))
            return Papel::Codigo;
    }
    for (const NomeConhecido &n : kPrimeiraPalavra) {
        if (ps.first() == QLatin1String(n.nome))
            return n.papel;
    }
    return Papel::Nenhum;
}

QString TLeitorLista::textoColunasComparadas(const TListaLida &lida)
{
    if (!lida.cabecalho)
        return QStringLiteral("Nenhuma coluna para comparar (a lista não tem cabeçalho).");
    static const std::array<QString, kColunasAtuais.size()> campos { QStringLiteral("NCM"),
        QStringLiteral("CEST"), QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("cClassTrib") };
    QStringList partes;
    for (size_t b = 0; b < campos.size(); ++b) {
        if (lida.colunaAtual[b] >= 0)
            partes.append(
                QStringLiteral("%1 (coluna \"%2\")").arg(campos[b], lida.nomes.value(lida.colunaAtual[b])));
    }
    if (partes.isEmpty())
        return QStringLiteral(
            "Nenhuma coluna para comparar (o cabeçalho não tem NCM, CEST, CST, CFOP nem cClassTrib).");
    const QString ultima = partes.takeLast();
    const QString lista
        = partes.isEmpty() ? ultima : partes.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
    return QStringLiteral("Colunas comparadas: %1.").arg(lista);
}

QString TLeitorLista::decodifica(const QByteArray &bytes, QString *codificacao)
{
    const auto nome = [&](const char *n) {
        if (codificacao)
            *codificacao = QString::fromLatin1(n);
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        nome("UTF-8 com BOM");
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        nome("UTF-16");
        QStringDecoder dec(
            bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    if (const auto utf16 = utf16SemBom(bytes)) {
        QStringDecoder dec(*utf16);
        QString texto = dec.decode(bytes);
        if (!dec.hasError() && pareceTexto(texto)) {
            nome("UTF-16 sem BOM");
            return texto;
        }
    }
    if (bytes.isValidUtf8()) {
        nome("UTF-8");
        return QString::fromUtf8(bytes);
    }
    nome("Windows-1252");
    return deCp1252(bytes);
}

QString TLeitorLista::textoLongaDemais()
{
    return QStringLiteral("A lista tem mais de %1 linhas: divida-a em listas menores.")
        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kMaximoLinhas));
}

TListaLida TLeitorLista::lerBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return falha(
            QStringLiteral("Arquivo compactado (XLSX?): salve a planilha como CSV e abra o arquivo CSV."));
    QString codificacao;
    const QString texto = decodifica(bytes, &codificacao);
    if (!codificacao.startsWith(QLatin1String("UTF-16")) && bytes.contains('\0'))
        return falha(QStringLiteral("O arquivo não é um texto (CSV, TSV ou TXT)."));
    TListaLida lida = interpreta(texto);
    lida.codificacao = codificacao;
    return lida;
}

TListaLida TLeitorLista::lerTexto(const QString &texto)
{
    TListaLida lida = interpreta(texto);
    lida.codificacao = QStringLiteral("UTF-8");
    return lida;
}

TListaLida TLeitorLista::lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return falha(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(zn4::fileFailureText(f)));
    if (f.size() > kTamanhoMaximo)
        return falha(QStringLiteral("Arquivo grande demais (mais de 64 MiB)."));
    // As much as the file holds, and one byte more to tell one that grew past the cap: a
    // buffer of the cap itself would be asked of the system for every list. A pipe tells no
    // size: it is read a piece at a time.
    QByteArray bytes;
    if (!f.isSequential()) {
        bytes = f.read(qMin<qint64>(f.size(), kTamanhoMaximo) + 1);
    } else {
        constexpr qint64 kPedaco = 1024 * 1024;
        for (QByteArray parte; bytes.size() <= kTamanhoMaximo && !(parte = f.read(kPedaco)).isEmpty();)
            bytes += parte;
    }
    if (f.error() != QFileDevice::NoError)
        return falha(QStringLiteral("Erro ao ler o arquivo: %1").arg(zn4::fileFailureText(f)));
    if (bytes.size() > kTamanhoMaximo)
        return falha(QStringLiteral("Arquivo grande demais (mais de 64 MiB)."));
    return lerBytes(bytes);
}

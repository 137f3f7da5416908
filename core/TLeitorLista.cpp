#include "TLeitorLista.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>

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

struct Registro
{
    int linha = 0;
    QStringList celulas;
};

struct Analise
{
    QList<Registro> registros;
    QList<TLinhaIgnorada> ruins;
};

// Splits `texto` into records of cells. A quote that is never closed makes its record bad:
// the reading starts again on the line after the one where that record began.
Analise separa(const QString &texto, QChar delim, qsizetype limiteRegistros = -1)
{
    Analise a;
    const qsizetype n = texto.size();
    qsizetype i = 0;
    int linha = 1;
    while (i < n) {
        if (limiteRegistros >= 0 && a.registros.size() >= limiteRegistros)
            break;
        const qsizetype inicio = i;
        const int linhaInicio = linha;
        Registro r;
        r.linha = linha;
        QString celula;
        bool entreAspas = false;
        bool celulaCitada = false;
        bool fimDoRegistro = false;
        while (i < n && !fimDoRegistro) {
            const QChar c = texto.at(i);
            if (entreAspas) {
                if (c == u'"') {
                    if (i + 1 < n && texto.at(i + 1) == u'"') {
                        celula += u'"';
                        i += 2;
                        continue;
                    }
                    entreAspas = false;
                    ++i;
                    continue;
                }
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && texto.at(i + 1) == u'\n')))
                    ++linha;
                celula += c;
                ++i;
                continue;
            }
            if (c == u'"' && celula.trimmed().isEmpty() && !celulaCitada) {
                celula.clear();
                entreAspas = true;
                celulaCitada = true;
                ++i;
                continue;
            }
            if (!delim.isNull() && c == delim) {
                r.celulas.append(celula);
                celula.clear();
                celulaCitada = false;
                ++i;
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < n && texto.at(i + 1) == u'\n')
                    ++i;
                ++i;
                ++linha;
                fimDoRegistro = true;
                continue;
            }
            celula += c;
            ++i;
        }
        if (entreAspas) {
            // Unclosed quote: this record is lost; read on from the next line.
            a.ruins.append({ linhaInicio, QStringLiteral("Aspas abertas e não fechadas.") });
            qsizetype j = inicio;
            while (j < n && texto.at(j) != u'\n' && texto.at(j) != u'\r')
                ++j;
            if (j < n && texto.at(j) == u'\r' && j + 1 < n && texto.at(j + 1) == u'\n')
                ++j;
            i = j + 1;
            linha = linhaInicio + 1;
            continue;
        }
        r.celulas.append(celula);
        a.registros.append(std::move(r));
    }
    return a;
}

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

bool temLetra(const QString &celula)
{
    return std::any_of(celula.cbegin(), celula.cend(), [](QChar ch) { return ch.isLetter(); });
}

// The delimiter that splits the first records into the same number (more than one) of cells.
QChar detectaDelimitador(const QString &texto)
{
    const QString amostra = texto.left(256 * 1024);
    QChar melhor;
    int melhorNota = 0;
    for (const QChar d : { QChar(u'\t'), QChar(u';'), QChar(u',') }) {
        if (!amostra.contains(d))
            continue;
        Analise a = separa(amostra, d, 60);
        QList<qsizetype> contagens;
        for (const Registro &r : std::as_const(a.registros)) {
            if (!vazio(r))
                contagens.append(r.celulas.size());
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

bool nomeDeCodigo(const QString &n)
{
    static const QSet<QString> nomes { QStringLiteral("codigodebarras"), QStringLiteral("codigodebarra"),
        QStringLiteral("codigobarras"), QStringLiteral("codigobarra"), QStringLiteral("codbarras"),
        QStringLiteral("codbarra"), QStringLiteral("codbar"), QStringLiteral("cbarras"),
        QStringLiteral("barcode"), QStringLiteral("upc"), QStringLiteral("codean"),
        QStringLiteral("codigoean"), QStringLiteral("codgtin"), QStringLiteral("codigogtin") };
    return nomes.contains(n) || n.contains(QLatin1String("barra")) || n.startsWith(QLatin1String("ean"))
        || n.startsWith(QLatin1String("gtin"));
}

// TColunaAtual of a header cell, 0 for none. "CST PIS" or "Aliq. NCM"-like names do not count.
unsigned colunaAtual(const QString &celula)
{
    QString semAcento = celula.normalized(QString::NormalizationForm_D);
    QStringList partes;
    QString atual;
    for (const QChar c : std::as_const(semAcento)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            atual += c.toLower();
        } else if (!atual.isEmpty()) {
            partes.append(atual);
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        partes.append(atual);
    if (partes.isEmpty())
        return 0;
    for (const QString &p : std::as_const(partes)) {
        if (p == QLatin1String("pis") || p == QLatin1String("cofins") || p == QLatin1String("ipi"))
            return 0;
    }
    const QString &primeira = partes.first();
    if (primeira == QLatin1String("ncm") || primeira == QLatin1String("ncmsh"))
        return ColNcm;
    if (primeira == QLatin1String("cest"))
        return ColCest;
    if (primeira == QLatin1String("cst") || primeira == QLatin1String("csosn")
        || primeira == QLatin1String("csticms"))
        return ColCst;
    if (primeira == QLatin1String("cfop"))
        return ColCfop;
    return 0;
}

TListaLida interpreta(const QString &texto)
{
    TListaLida lida;
    lida.ok = true;
    lida.delimitador = detectaDelimitador(texto);
    Analise a = separa(texto, lida.delimitador);
    lida.ignoradas = std::move(a.ruins);

    QList<Registro> regs;
    regs.reserve(a.registros.size());
    for (Registro &r : a.registros) {
        if (!vazio(r))
            regs.append(std::move(r));
    }
    if (regs.isEmpty())
        return lida;

    // Header by names.
    int colCodigo = -1;
    std::array<int, 4> colAtual { -1, -1, -1, -1 }; // NCM, CEST, CST, CFOP
    const QStringList &primeira = regs.first().celulas;
    for (int c = 0; c < primeira.size(); ++c) {
        const QString celula = limpaCelula(primeira.at(c));
        if (colCodigo < 0 && nomeDeCodigo(TLeitorLista::normalizaNome(celula)))
            colCodigo = c;
        const unsigned k = colunaAtual(celula);
        for (int b = 0; b < 4; ++b) {
            if (k == (1u << b) && colAtual[size_t(b)] < 0)
                colAtual[size_t(b)] = c;
        }
    }
    bool cabecalho = colCodigo >= 0;
    if (!cabecalho) {
        // The barcode column by content: the one with the most barcode-like cells.
        const int amostra = int(std::min<qsizetype>(regs.size(), 500));
        QList<int> notas;
        for (int r = 0; r < amostra; ++r) {
            const QStringList &cs = regs.at(r).celulas;
            if (notas.size() < cs.size())
                notas.resize(cs.size());
            for (int c = 0; c < cs.size(); ++c) {
                if (pareceCodigo(cs.at(c)))
                    ++notas[c];
            }
        }
        colCodigo = 0;
        for (int c = 1; c < notas.size(); ++c) {
            if (notas.at(c) > notas.at(colCodigo))
                colCodigo = c;
        }
        // A first row whose cell there has letters while the others hold codes is a header
        // with names we do not know; the value columns named in it still count.
        const QString topo = primeira.value(colCodigo);
        const bool algumaAtual
            = std::any_of(colAtual.cbegin(), colAtual.cend(), [](int c) { return c >= 0; });
        cabecalho = !pareceCodigo(topo) && temLetra(topo) && (notas.value(colCodigo) > 0 || algumaAtual);
    }
    if (!cabecalho)
        colAtual = { -1, -1, -1, -1 };

    lida.cabecalho = cabecalho;
    lida.colunaCodigo = colCodigo;
    for (int b = 0; b < 4; ++b) {
        if (colAtual[size_t(b)] >= 0)
            lida.colunasAtuais |= 1u << b;
    }

    lida.itens.reserve(regs.size());
    for (qsizetype r = cabecalho ? 1 : 0; r < regs.size(); ++r) {
        const Registro &reg = regs.at(r);
        const QString codigo = limpaCelula(reg.celulas.value(colCodigo));
        if (codigo.isEmpty()) {
            lida.ignoradas.append({ reg.linha, QStringLiteral("Linha sem código de barras.") });
            continue;
        }
        TItemLista item;
        item.linha = reg.linha;
        item.codigo = codigo;
        const auto valor = [&](int b) {
            const int c = colAtual[size_t(b)];
            return c >= 0 ? limpaCelula(reg.celulas.value(c)) : QString();
        };
        item.ncm = valor(0);
        item.cest = valor(1);
        item.cst = valor(2);
        item.cfop = valor(3);
        lida.itens.append(std::move(item));
    }
    std::sort(lida.ignoradas.begin(), lida.ignoradas.end(),
        [](const TLinhaIgnorada &x, const TLinhaIgnorada &y) { return x.linha < y.linha; });
    return lida;
}

TListaLida falha(const QString &erro)
{
    TListaLida l;
    l.ok = false;
    l.erro = erro;
    return l;
}

} // namespace

QString TLeitorLista::normalizaNome(const QString &nome)
{
    const QString d = nome.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d) {
        if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    }
    return out;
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
    if (bytes.isValidUtf8()) {
        nome("UTF-8");
        return QString::fromUtf8(bytes);
    }
    nome("Windows-1252");
    return deCp1252(bytes);
}

TListaLida TLeitorLista::lerBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return falha(
            QStringLiteral("Arquivo compactado (XLSX?): salve a planilha como CSV e abra o arquivo CSV."));
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0'))
        return falha(QStringLiteral("O arquivo não é um texto (CSV, TSV ou TXT)."));
    QString codificacao;
    const QString texto = decodifica(bytes, &codificacao);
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
        return falha(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(f.errorString()));
    if (f.size() > kTamanhoMaximo)
        return falha(QStringLiteral("Arquivo grande demais (mais de 64 MiB)."));
    const QByteArray bytes = f.read(kTamanhoMaximo + 1);
    if (f.error() != QFileDevice::NoError)
        return falha(QStringLiteral("Erro ao ler o arquivo: %1").arg(f.errorString()));
    if (bytes.size() > kTamanhoMaximo)
        return falha(QStringLiteral("Arquivo grande demais (mais de 64 MiB)."));
    return lerBytes(bytes);
}

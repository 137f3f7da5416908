// The answer rules of the data module on any answer. Input: byte 0 picks the Content-Type and
// whether the message broke off after its status line; byte 1 picks the table; the rest is
// the body.
//
// - A broken answer (status 200 here) raises the server message, never its "OK"; otherwise an empty body or
// one
//   starting with "ERRO" (any case) raises exactly the decoded body, and without the rule the
//   decoded body comes back unchanged. Nothing else is raised and no message is empty except
//   the one an empty body carries.
// - Loading an answer into a table gives exactly what loading its decoded text gives (the same
//   rows and values, or the same error message), whichever way the loader is fed.
#include "HttpClient.h"
#include "TMemTable.h"
#include "TResposta.h"
#include "ZnError.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

[[noreturn]] void falha(const char *porque, const QString &a = QString(), const QString &b = QString())
{
    fprintf(stderr, "answer rules: %s (\"%s\" / \"%s\")\n", porque, a.toUtf8().constData(),
        b.toUtf8().constData());
    __builtin_trap();
}

bool erroDoServidor(const QString &body)
{
    return body.isEmpty() || body.left(4).toUpper() == QLatin1String("ERRO");
}

// What texto() answered: the text, or the message it raised.
struct Resultado
{
    std::optional<QString> texto;
    QString erro;
};

Resultado rodaTexto(const zn4::http::Response &r, const QString &prefixo, bool regra)
{
    try {
        return { zn4::resposta::texto(r, prefixo, regra), QString() };
    } catch (const ZnError &e) {
        return { std::nullopt, e.message() };
    }
}

// A table's rows, or the message its load raised.
struct Carga
{
    QList<QVariantList> linhas;
    std::optional<QString> erro;
};

QList<QVariantList> linhas(const TMemTable &t)
{
    QList<QVariantList> out;
    for (int row = 0; row < t.RecordCount(); ++row) {
        QVariantList l;
        for (const TField &f : t.fields())
            l << t.value(row, f.name);
        out << l;
    }
    return out;
}

bool iguais(const QList<QVariantList> &a, const QList<QVariantList> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (qsizetype j = 0; j < a[i].size(); ++j) {
            const QVariant &x = a[i][j], &y = b[i][j];
            if (x.isNull() != y.isNull() || x.metaType() != y.metaType())
                return false;
            if (x.isNull())
                continue;
            // Floats compare as values (NaN cannot come from JSON).
            if (x.metaType().id() == QMetaType::Double ? x.toDouble() != y.toDouble() : x != y)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char *const tipos[] = { "application/json; charset=utf-8", "text/plain", "",
        "text/plain; charset=iso-8859-1", "application/json; charset=\"UTF-8\"",
        "text/plain; charset=windows-1252", "text/plain; charset=utf-16", "text/html; charset=nonsense" };
    zn4::http::Response r;
    r.status = 200;
    r.statusText = QStringLiteral("OK");
    r.contentType = tipos[data[0] % 8];
    r.failed = (data[0] & 0x80) != 0;
    r.body = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QString decodificado = zn4::http::decodeText(r.body, r.contentType);

    // The text rules, with and without the ERRO rule.
    const QString prefixo = QStringLiteral("Erro API Versão: ");
    const Resultado com = rodaTexto(r, prefixo, true);
    const Resultado sem = rodaTexto(r, prefixo, false);
    if (r.failed) {
        if (com.texto || sem.texto || com.erro != zn4::msg::servidor() || sem.erro != com.erro)
            falha("a broken answer is not raised as the server not answering", com.erro);
    } else {
        if (!sem.texto || *sem.texto != decodificado)
            falha("without the rule the decoded body does not come back", sem.texto.value_or(sem.erro));
        if (erroDoServidor(decodificado)) {
            // An empty body has no words of its own: it is raised as the server not answering.
            const QString esperado = decodificado.isEmpty() ? zn4::msg::servidor() : decodificado;
            if (com.texto || com.erro != esperado)
                falha("a refusal is not raised with its body", decodificado, com.erro);
        } else if (!com.texto || *com.texto != decodificado) {
            falha("an accepted body does not come back unchanged", decodificado, com.erro);
        }
        if (!com.texto && com.erro.isEmpty() && !decodificado.isEmpty())
            falha("empty message for a body with text");
    }

    // Loading straight from the answer against loading the decoded text.
    static const TMemTable layouts[] = { TMemTable::produtosConsLayout(), TMemTable::usuarioLayout(),
        TMemTable::catalogoLayout(u'A'), TMemTable::catalogoLayout(u'P') };
    TMemTable direto = layouts[data[1] % 4];
    TMemTable referencia = direto;
    direto.Open();
    referencia.Open();
    Carga a, b;
    try {
        zn4::resposta::carrega(r, direto);
    } catch (const ZnError &e) {
        a.erro = e.message();
    }
    a.linhas = linhas(direto);
    if (r.failed) {
        b.erro = zn4::msg::servidor();
    } else if (erroDoServidor(decodificado)) {
        b.erro = decodificado.isEmpty() ? zn4::msg::servidor() : decodificado;
    } else if (decodificado != QLatin1String("Sem Registro")) {
        try {
            referencia.LoadFromJson(decodificado);
        } catch (const ZnError &e) {
            b.erro = e.message();
        }
    }
    b.linhas = linhas(referencia);
    if (a.erro != b.erro)
        falha("loading the answer and its text end differently", a.erro.value_or(QStringLiteral("<ok>")),
            b.erro.value_or(QStringLiteral("<ok>")));
    if (!iguais(a.linhas, b.linhas))
        falha("loading the answer and its text give different rows", decodificado);
    return 0;
}

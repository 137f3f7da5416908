#include "TResposta.h"

#include "ZnError.h"

#include <QStringList>

namespace zn4::resposta {

namespace {

    const QString kSemRegistro = QStringLiteral("Sem Registro");

    bool startsWithErro(const QString &body)
    {
        return body.left(4).toUpper() == QLatin1String("ERRO");
    }

    // A refusal raises its own text; an empty body has none to give, and a message box with
    // no words explains nothing, so it says the server did not answer properly.
    [[noreturn]] void recusa(const QString &body)
    {
        throw ZnError(body.isEmpty() ? zn4::msg::servidor() : body);
    }

    // Reason phrases of the statuses that are no error (1xx, 2xx, 3xx), in lower case.
    bool fraseDeSucesso(const QString &frase)
    {
        static const QStringList frases { QStringLiteral("continue"), QStringLiteral("switching protocols"),
            QStringLiteral("processing"), QStringLiteral("early hints"), QStringLiteral("ok"),
            QStringLiteral("created"), QStringLiteral("accepted"),
            QStringLiteral("non-authoritative information"), QStringLiteral("no content"),
            QStringLiteral("reset content"), QStringLiteral("partial content"),
            QStringLiteral("multi-status"), QStringLiteral("already reported"), QStringLiteral("im used"),
            QStringLiteral("multiple choices"), QStringLiteral("moved permanently"), QStringLiteral("found"),
            QStringLiteral("see other"), QStringLiteral("not modified"), QStringLiteral("use proxy"),
            QStringLiteral("temporary redirect"), QStringLiteral("permanent redirect") };
        return frases.contains(frase.simplified().toLower());
    }

    // An answer that broke off after its status line. Under an error status it is the
    // operation's prefix and the reason phrase (the code when the phrase claims success, as in
    // "500 OK"); under any other status the transfer simply failed, and a success phrase such as
    // "OK" must not be what the user reads about it.
    [[noreturn]] void interrompida(const zn4::http::Response &answer, const QString &prefixo)
    {
        if (answer.status < 400)
            throw ZnError(zn4::msg::servidor());
        const QString frase
            = fraseDeSucesso(answer.statusText) ? QString::number(answer.status) : answer.statusText;
        throw ZnError(prefixo + frase);
    }

} // namespace

QString texto(const zn4::http::Response &answer, const QString &prefixo, bool regraErro)
{
    if (answer.failed)
        interrompida(answer, prefixo);
    QString body = zn4::http::decodeText(answer.body, answer.contentType);
    if (regraErro && (body.isEmpty() || startsWithErro(body)))
        recusa(body);
    return body;
}

void carrega(const zn4::http::Response &answer, TMemTable &tabela, qsizetype maxLinhas)
{
    // Valid UTF-8 decodes to the same characters the loader would see after re-encoding,
    // so the bytes can go straight to it; the checks need only the first characters.
    if (!answer.failed && zn4::http::declaresUtf8(answer.contentType) && answer.body.isValidUtf8()) {
        // The decoded text drops a leading byte-order mark, so the checks do too.
        QByteArrayView semMarca(answer.body);
        if (semMarca.startsWith("\xEF\xBB\xBF"))
            semMarca = semMarca.sliced(3);
        const QString head = QString::fromUtf8(semMarca.first(qMin<qsizetype>(16, semMarca.size())));
        if (semMarca.isEmpty() || startsWithErro(head))
            recusa(QString::fromUtf8(answer.body));
        if (semMarca == QByteArrayView("Sem Registro"))
            return;
        tabela.LoadFromJson(answer.body, maxLinhas);
        return;
    }
    const QString body = texto(answer, QString(), true);
    if (body != kSemRegistro)
        tabela.LoadFromJson(body, maxLinhas);
}

} // namespace zn4::resposta

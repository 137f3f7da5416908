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

    // An answer that broke off after its status line. Under an error status it is the
    // operation's prefix and what the status means; under any other status the transfer
    // simply failed, and a success status must not be what the user reads about it.
    [[noreturn]] void interrompida(const zn4::http::Response &answer, const QString &prefixo)
    {
        if (answer.status < 400)
            throw ZnError(zn4::msg::servidor());
        throw ZnError(prefixo + situacao(answer.status));
    }

} // namespace

QString situacao(int status)
{
    // The server's own reason phrase is English ("Internal Server Error") or whatever it
    // chose to write ("500 OK"): the user reads what the status means, in Portuguese.
    static const struct
    {
        int status;
        const char *texto;
    } kSituacoes[] = {
        { 400, "requisição inválida" },
        { 401, "acesso do programa não autorizado" },
        { 403, "acesso proibido" },
        { 404, "endereço não encontrado" },
        { 405, "operação não permitida" },
        { 408, "tempo de espera esgotado" },
        { 413, "pedido grande demais" },
        { 429, "servidor ocupado com muitos pedidos" },
        { 500, "erro interno do servidor" },
        { 501, "operação não implementada no servidor" },
        { 502, "resposta inválida de outro servidor no caminho" },
        { 503, "servidor indisponível" },
        { 504, "tempo de espera esgotado no caminho até o servidor" },
    };
    for (const auto &s : kSituacoes) {
        if (s.status == status)
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(s.texto)).arg(status);
    }
    return status >= 500 ? QStringLiteral("falha do servidor (%1)").arg(status)
                         : QStringLiteral("pedido recusado pelo servidor (%1)").arg(status);
}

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

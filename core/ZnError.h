#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception type of the core. Its message is the user-facing Portuguese text that
// the screens show in their message dialog.
class ZnError : public std::exception
{
public:
    explicit ZnError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // HTTP status of the answer that was refused; 0 when the failure had no answer (or
    // came before one). Lets a caller tell a server in trouble (5xx) from a refusal.
    int httpStatus() const { return m_httpStatus; }
    void setHttpStatus(int status) { m_httpStatus = status; }

    // How long the refusing answer asked the client to wait (its Retry-After in seconds);
    // -1 when it did not say, or said it as a date.
    qint64 retryAfterSeconds() const { return m_retryAfterSeconds; }
    void setRetryAfter(const QByteArray &header)
    {
        bool ok = false;
        const qint64 s = header.trimmed().toLongLong(&ok);
        m_retryAfterSeconds = ok && s >= 0 ? s : -1;
    }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_httpStatus = 0;
    qint64 m_retryAfterSeconds = -1;
};

namespace zn4::msg {
// Texts raised by the API client and its operations.
inline QString internet()
{
    return QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet.");
}
inline QString servidor()
{
    return QStringLiteral("Erro (API). Servidor não respondendo.");
}
// A fault of the program itself (an exception no operation expects).
inline QString interno()
{
    return QStringLiteral(
        "Erro interno do programa. Tente de novo; se o erro continuar, feche e abra o programa.");
}
// An answer body that is no JSON, or JSON of the wrong shape (a server's error page).
inline QString invalidBody()
{
    return QStringLiteral("Erro (API). Resposta inválida do servidor.");
}
inline QString arrayExpected()
{
    return QStringLiteral("Erro (API). Resposta inválida do servidor: lista JSON esperada.");
}
} // namespace zn4::msg

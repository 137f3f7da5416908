#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one exception type of the core. Its message is the user-facing Portuguese text that
// the screens show in their message dialog.
class ZnError : public std::exception
{
public:
    explicit ZnError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

namespace zn4::msg {
// Texts raised by the API client and its operations.
inline QString internet() { return QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet."); }
inline QString servidor() { return QStringLiteral("Erro (API). Servidor não respondendo."); }
inline QString invalidBody() { return QStringLiteral("Invalid body"); }
} // namespace zn4::msg

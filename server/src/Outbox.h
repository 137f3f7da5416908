// "Sends" e-mail by writing it as one file per message into a folder (no mail leaves the
// machine). File names read like 20261212-130501-123_maria@exemplo.com.br_0001.eml.
#pragma once

#include <QString>

#include <atomic>

namespace zn4dev {

class Outbox
{
public:
    explicit Outbox(QString dir);
    // Writes the message; returns the file path. Throws std::runtime_error when it cannot.
    QString send(const QString &to, const QString &subject, const QString &body);
    const QString &dir() const { return m_dir; }

private:
    QString m_dir;
    std::atomic<int> m_sequence { 0 };
};

} // namespace zn4dev

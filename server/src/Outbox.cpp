/*
 * Writes each mail as a UTF-8 .eml file in a folder that only its owner can open. Each file is
 * named by local time, a filename-safe form of the recipient and a sequence number. send() creates
 * the folder when needed and throws when the folder or the file cannot be written.
 */
#include "Outbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <stdexcept>

namespace zn4dev {

Outbox::Outbox(QString dir)
    : m_dir(std::move(dir))
{
}

// Keeps at most 100 characters and maps anything other than ASCII letters, digits and @ . - _ + to
// '_', so no path separator reaches the file name. A leading dot becomes '_' ("..x" gives "_.x"),
// and an empty address gives "sem-endereco".
static QString safeAddress(const QString &address)
{
    QString out;
    for (const QChar c : address.left(100)) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('@')
            || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('+');
        out.append(keep ? c : QLatin1Char('_'));
    }
    while (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("sem-endereco") : out;
}

QString Outbox::send(const QString &to, const QString &subject, const QString &body)
{
    // The mails carry passwords: the folder and each mail are the owner's only.
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!QDir().mkpath(m_dir) || !QFile::setPermissions(m_dir, ownerOnly | QFile::ExeOwner))
        throw std::runtime_error("cannot create outbox folder " + m_dir.toStdString());
    const QDateTime now = QDateTime::currentDateTime();
    // The atomic counter gives two mails sent in the same millisecond to one address different
    // names.
    const int seq = ++m_sequence;
    const QString name = now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('_')
        + safeAddress(to) + QStringLiteral("_%1.eml").arg(seq, 4, 10, QLatin1Char('0'));
    QString path = QDir(m_dir).filePath(name);

    QString text;
    text += QStringLiteral("From: ZN4 Tributação <nao-responda@zn4.com.br>\r\n");
    text += QStringLiteral("To: <%1>\r\n").arg(to);
    // The C locale keeps day and month names in English, as mail dates expect.
    text += QStringLiteral("Date: %1\r\n")
                .arg(QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t")));
    text += QStringLiteral("Subject: %1\r\n").arg(subject);
    text += QStringLiteral("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n");
    text += QString(body).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    text += QStringLiteral("\r\n");

    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a half-written mail never
    // appears under its final name.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(text.toUtf8()) < 0
        || !file.commit())
        throw std::runtime_error("cannot write e-mail file " + path.toStdString());
    return path;
}

} // namespace zn4dev

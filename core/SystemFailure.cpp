#include "SystemFailure.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>

// Off unless turned on: the program shows no English, and writes no log by default.
Q_LOGGING_CATEGORY(lcFalhas, "zn4.falhas", QtWarningMsg)

namespace zn4 {

namespace {

    struct Code
    {
        int code;
        SystemFailure failure;
    };

    // The codes a file or a library load commonly fails with.
    constexpr Code kCodes[] = {
        { ENOENT, SystemFailure::NotFound },
        { ENOTDIR, SystemFailure::NotFound },
        { EACCES, SystemFailure::PermissionDenied },
        { EPERM, SystemFailure::PermissionDenied },
        { ENOSPC, SystemFailure::DiskFull },
        { EDQUOT, SystemFailure::DiskFull },
        { EROFS, SystemFailure::ReadOnly },
        { EBUSY, SystemFailure::InUse },
        { ETXTBSY, SystemFailure::InUse },
        { EISDIR, SystemFailure::IsFolder },
        { EMFILE, SystemFailure::TooManyOpen },
        { ENFILE, SystemFailure::TooManyOpen },
        { EIO, SystemFailure::InputOutput },
    };

    QString logged(const QString &systemText, SystemFailure failure)
    {
        logSystemText(systemText);
        return systemFailureText(failure);
    }

} // namespace

SystemFailure systemFailureOf(int errorCode)
{
    for (const Code &c : kCodes) {
        if (c.code == errorCode)
            return c.failure;
    }
    return SystemFailure::Other;
}

SystemFailure systemFailureIn(const QString &systemText)
{
    // Compared with the texts Qt itself writes for each code (those of the C library, or Qt's
    // own translation), so a translated system matches as well as an English one.
    for (const Code &c : kCodes) {
        if (systemText.contains(qt_error_string(c.code), Qt::CaseInsensitive))
            return c.failure;
    }
    return SystemFailure::Other;
}

QString systemFailureText(SystemFailure failure)
{
    switch (failure) {
    case SystemFailure::NotFound:
        return QStringLiteral("arquivo ou pasta não encontrado");
    case SystemFailure::PermissionDenied:
        return QStringLiteral("sem permissão de acesso");
    case SystemFailure::DiskFull:
        return QStringLiteral("não há espaço livre no disco");
    case SystemFailure::ReadOnly:
        return QStringLiteral("o disco só permite leitura");
    case SystemFailure::InUse:
        return QStringLiteral("o arquivo está em uso por outro programa");
    case SystemFailure::IsFolder:
        return QStringLiteral("é uma pasta, não um arquivo");
    case SystemFailure::TooManyOpen:
        return QStringLiteral("há arquivos abertos demais no sistema");
    case SystemFailure::InputOutput:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case SystemFailure::Other:
        break;
    }
    return QStringLiteral("erro do sistema");
}

void logSystemText(const QString &systemText)
{
    qCInfo(lcFalhas).noquote() << systemText;
}

QString systemFailureText(const QString &systemText)
{
    return logged(systemText, systemFailureIn(systemText));
}

QString fileFailureText(const QFileDevice &file)
{
    const QString systemText = file.errorString();
    SystemFailure failure = systemFailureIn(systemText);
    if (failure == SystemFailure::Other) {
        // Qt's own words for what has no error code: a folder opened as a file, a read or a
        // write that broke off.
        if (QFileInfo(file.fileName()).isDir())
            failure = SystemFailure::IsFolder;
        else if (file.error() == QFileDevice::ReadError || file.error() == QFileDevice::WriteError)
            failure = SystemFailure::InputOutput;
    }
    return logged(file.fileName() + QStringLiteral(": ") + systemText, failure);
}

} // namespace zn4

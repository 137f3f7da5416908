#pragma once

#include <QString>

class QFileDevice;

namespace zn4 {

// Why the system refused a file, a folder or a library, in words a user reads. The system's
// own texts (the C library's, Qt's errorString(), the dynamic loader's) are English and are
// never shown: they go to the "zn4.falhas" log only, which is off unless turned on
// (QT_LOGGING_RULES="zn4.falhas.info=true"), for whoever helps the user.
enum class SystemFailure {
    NotFound,
    PermissionDenied,
    DiskFull,
    ReadOnly,
    InUse,
    IsFolder,
    TooManyOpen,
    InputOutput,
    Other,
};

// The failure an operating-system error code (errno) stands for.
SystemFailure systemFailureOf(int errorCode);

// The failure a system's message tells: such messages carry the system's text of their error
// code ("libcurl.so.4: cannot open shared object file: No such file or directory").
SystemFailure systemFailureIn(const QString &systemText);

// "arquivo ou pasta não encontrado", "não há espaço livre no disco"...
QString systemFailureText(SystemFailure failure);

// The Portuguese words for a system's message; the message itself goes to the log.
QString systemFailureText(const QString &systemText);

// Writes a system's own words to the log, for a failure the caller words itself.
void logSystemText(const QString &systemText);

// The Portuguese words for a file's last failure (its errorString() goes to the log); a name
// that turned out to be a folder is said to be one.
QString fileFailureText(const QFileDevice &file);

} // namespace zn4

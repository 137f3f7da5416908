/*
 * Loads SQLite at run time and keeps its entry points in one process-wide SqliteLibrary. get()
 * builds it once through load(), which opens the library named in the configuration, takes every
 * needed symbol and throws ZnError through missing() when either step fails.
 */
#include "SqliteLibrary.h"

#include "RuntimeLibrary.h"
#include "SystemFailure.h"
#include "ZnError.h"
#include "zn4_config.h"

namespace zn4 {

namespace {

    // The loader's own text goes through systemFailureText, which logs it and puts it into
    // Portuguese words.
    [[noreturn]] void missing(const QString &why)
    {
        throw ZnError(
            QStringLiteral("Não foi possível carregar a biblioteca do arquivo de configurações (%1): "
                           "reinstale o programa. (%2)")
                .arg(QString::fromUtf8(config::sqliteLibrary), systemFailureText(why)));
    }

    SqliteLibrary load()
    {
        RuntimeLibrary library(config::sqliteLibrary);
        if (const QString why = library.load(); !why.isEmpty())
            missing(why);
        // Value-initialised, so each pointer starts null.
        SqliteLibrary sqlite {};
        // The && chain stops at the first absent symbol; the partly filled struct is never
        // returned, because missing() throws.
        const bool complete = library.take(sqlite.open_v2, "sqlite3_open_v2")
            && library.take(sqlite.close_v2, "sqlite3_close_v2")
            && library.take(sqlite.busy_timeout, "sqlite3_busy_timeout")
            && library.take(sqlite.prepare_v2, "sqlite3_prepare_v2")
            && library.take(sqlite.finalize, "sqlite3_finalize")
            && library.take(sqlite.bind_parameter_index, "sqlite3_bind_parameter_index")
            && library.take(sqlite.bind_text, "sqlite3_bind_text")
            && library.take(sqlite.step, "sqlite3_step")
            && library.take(sqlite.column_text, "sqlite3_column_text")
            && library.take(sqlite.column_bytes, "sqlite3_column_bytes")
            && library.take(sqlite.errmsg, "sqlite3_errmsg") && library.take(sqlite.errstr, "sqlite3_errstr")
            && library.take(sqlite.extended_errcode, "sqlite3_extended_errcode");
        if (!complete)
            missing(QStringLiteral("sem uma função necessária"));
        return sqlite;
    }

} // namespace

// C++ runs a local static's initialiser once even when threads call at the same time, so
// concurrent first calls load the library once.
const SqliteLibrary &SqliteLibrary::get()
{
    // A static initialised by a call that throws is initialised again on the next call.
    static const SqliteLibrary sqlite = load();
    return sqlite;
}

} // namespace zn4

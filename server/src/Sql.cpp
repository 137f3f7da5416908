/*
 * Wraps the SQLite C API. Each Statement owns one prepared statement for its life, and its calls
 * go through check(). Any SQLite failure becomes an SqlError carrying the connection's message.
 */
#include "Sql.h"

namespace zn4dev {

// SQLITE_ROW and SQLITE_DONE are normal results of stepping, so only other codes throw.
static void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqlError(std::string(what) + ": " + sqlite3_errmsg(db));
}

Statement::Statement(sqlite3 *db, const char *sql)
    : m_db(db)
{
    check(db, sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, so the local UTF-8 buffer may be freed on
    // return.
    check(
        m_db, sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    check(m_db, sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    check(m_db, sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

Statement &Statement::bindNull(int index)
{
    check(m_db, sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    check(m_db, rc, "step");
    return rc == SQLITE_ROW;
}

void Statement::exec()
{
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QString Statement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    // A NULL column gives a null QString. The length is asked after the text so it counts the
    // UTF-8 bytes just produced.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

qint64 Statement::integer(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

double Statement::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

bool Statement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

void execSql(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    // sqlite3_exec runs each statement of the text in turn, so the multi-statement schema goes in
    // one call. Its allocated error text is freed before throwing.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

} // namespace zn4dev

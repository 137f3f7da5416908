// Thin RAII wrapper over the SQLite C API. Every value goes in through bound parameters.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>

namespace zn4dev {

class SqlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &value);
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, double value);
    Statement &bindNull(int index);
    // true while a row is available
    bool step();
    void exec(); // runs to completion
    void reset();

    QString text(int col) const;
    qint64 integer(int col) const;
    double real(int col) const;
    bool isNull(int col) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

void execSql(sqlite3 *db, const char *sql);

} // namespace zn4dev

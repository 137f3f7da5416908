#pragma once

#include <sqlite3.h>

namespace zn4 {

// SQLite's entry points, taken from the library the first time the settings file is used
// (after the start screen's first frame), so the start-up does not load and relocate it.
struct SqliteLibrary
{
    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_close_v2) close_v2;
    decltype(&::sqlite3_busy_timeout) busy_timeout;
    decltype(&::sqlite3_prepare_v2) prepare_v2;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_bind_parameter_index) bind_parameter_index;
    decltype(&::sqlite3_bind_text) bind_text;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_bytes) column_bytes;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_errstr) errstr;
    decltype(&::sqlite3_extended_errcode) extended_errcode;

    // Loads the library once for the whole process, from whichever thread asks first; throws
    // ZnError, whose message tells the user to reinstall, when it cannot be loaded (and tries
    // again on the next call).
    static const SqliteLibrary &get();
};

} // namespace zn4

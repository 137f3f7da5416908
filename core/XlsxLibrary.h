#pragma once

#include <xlsxwriter.h>

namespace zn4 {

// libxlsxwriter's entry points, taken from the library the first time a result is exported
// as XLSX: the library brings OpenSSL's libcrypto and minizip, which the start-up and every
// other task do without.
struct XlsxLibrary
{
    decltype(&::workbook_new) workbook_new;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_bg_color) format_set_bg_color;
    decltype(&::format_set_font_color) format_set_font_color;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_blank) worksheet_write_blank;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
    decltype(&::worksheet_autofilter) worksheet_autofilter;
    decltype(&::lxw_strerror) strerror;

    // Loads the library once for the whole process, from whichever thread asks first; throws
    // ZnError, whose message tells the user to reinstall, when it cannot be loaded (and tries
    // again on the next call).
    static const XlsxLibrary &get();
};

} // namespace zn4

/*
 * Loads the XLSX-writing library at run time and fills XlsxLibrary with its entry points. load
 * opens the library named in the configuration and then takes each function by its exported name.
 * Any failure goes through missing, which throws ZnError carrying the library name and the
 * system's reason. get keeps the first successful result in a function-local static.
 */
#include "XlsxLibrary.h"

#include "RuntimeLibrary.h"
#include "SystemFailure.h"
#include "ZnError.h"
#include "zn4_config.h"

namespace zn4 {

namespace {

    [[noreturn]] void missing(const QString &why)
    {
        throw ZnError(QStringLiteral("Não foi possível carregar a biblioteca de planilhas XLSX (%1): "
                                     "reinstale o programa ou exporte em CSV. (%2)")
                          .arg(QString::fromUtf8(config::xlsxLibrary), systemFailureText(why)));
    }

    XlsxLibrary load()
    {
        RuntimeLibrary library(config::xlsxLibrary);
        if (const QString why = library.load(); !why.isEmpty())
            missing(why);
        XlsxLibrary x {};
        // The && chain stops at the first symbol that is not found, leaving the later fields null;
        // the whole struct is then dropped because missing throws. The library's lxw_strerror is
        // stored under the field name strerror.
        const bool complete = library.take(x.workbook_new, "workbook_new")
            && library.take(x.workbook_add_worksheet, "workbook_add_worksheet")
            && library.take(x.workbook_add_format, "workbook_add_format")
            && library.take(x.workbook_close, "workbook_close")
            && library.take(x.format_set_bold, "format_set_bold")
            && library.take(x.format_set_bg_color, "format_set_bg_color")
            && library.take(x.format_set_font_color, "format_set_font_color")
            && library.take(x.format_set_num_format, "format_set_num_format")
            && library.take(x.worksheet_write_string, "worksheet_write_string")
            && library.take(x.worksheet_write_number, "worksheet_write_number")
            && library.take(x.worksheet_write_blank, "worksheet_write_blank")
            && library.take(x.worksheet_set_column, "worksheet_set_column")
            && library.take(x.worksheet_freeze_panes, "worksheet_freeze_panes")
            && library.take(x.worksheet_autofilter, "worksheet_autofilter")
            && library.take(x.strerror, "lxw_strerror");
        if (!complete)
            missing(QStringLiteral("sem uma função necessária"));
        return x;
    }

} // namespace

// The returned reference stays valid for the rest of the process, so callers may keep it.
const XlsxLibrary &XlsxLibrary::get()
{
    // A static initialised by a call that throws is initialised again on the next call.
    static const XlsxLibrary xlsx = load();
    return xlsx;
}

} // namespace zn4

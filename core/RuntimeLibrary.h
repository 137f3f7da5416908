#pragma once

#include <QLibrary>
#include <QString>

namespace zn4 {

// A system library the program loads by its run-time name when it first needs it, instead
// of linking it: a linked library is loaded and relocated before the first window shows.
// Never unloaded (QLibrary leaves the library in place when it goes out of scope).
class RuntimeLibrary
{
public:
    explicit RuntimeLibrary(const char *fileName)
        : m_library(QString::fromUtf8(fileName))
    {
    }

    // Empty when the library is loaded, else why not.
    QString load() { return m_library.load() ? QString() : m_library.errorString(); }

    // Takes one entry point; false when the library has none of that name.
    template <typename Function> bool take(Function &function, const char *symbol)
    {
        function = reinterpret_cast<Function>(m_library.resolve(symbol));
        return function != nullptr;
    }

private:
    QLibrary m_library;
};

} // namespace zn4

#pragma once

#include <QString>

// Opens a web address in the system's default browser. Returns at once;
// failures are silent. Only web and mail addresses (http, https, mailto) are
// handed to the system: anything else (a local path, a program) is dropped.
class tUrlOpen
{
public:
    static void Open(const QString &URL);
    // Whether Open would hand URL to the system.
    static bool isOpenable(const QString &URL);

    tUrlOpen() = delete;
};

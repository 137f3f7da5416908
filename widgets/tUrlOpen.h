#pragma once

#include <QString>

#include <functional>

class QUrl;
class QWidget;

// Opens a web address in the system's default browser. Returns at once. Only web and mail
// addresses (http, https, mailto) are handed to the system: anything else (a local path, a
// program) is dropped.
class tUrlOpen
{
public:
    // Whether the system took the address (false too for one that is dropped).
    static bool Open(const QString &URL);
    // The same, and when the system cannot open the address (no browser) the message
    // dialog of `from`'s window tells the user where to go.
    static bool Open(const QString &URL, QWidget *from);
    // Whether Open would hand URL to the system.
    static bool isOpenable(const QString &URL);
    // What the user reads when URL could not be opened.
    static QString mensagemFalha(const QString &URL);

    // Replaces the system's "open" (tests); an empty function puts the system's back.
    static void setOpener(std::function<bool(const QUrl &)> opener);

    tUrlOpen() = delete;
};

#pragma once
// What the raw test servers need to know of a request read so far.

#include <QByteArray>

// The size of the whole request (head and Content-Length body) once its head has arrived;
// -1 while the head is still incomplete.
inline qsizetype tamanhoPedido(const QByteArray &in)
{
    const qsizetype head = in.indexOf("\r\n\r\n");
    if (head < 0)
        return -1;
    qsizetype need = head + 4;
    const QByteArray lower = in.left(head).toLower();
    const qsizetype cl = lower.indexOf("content-length:");
    if (cl >= 0) {
        const qsizetype eol = lower.indexOf("\r\n", cl);
        need += lower.mid(cl + 15, eol - cl - 15).trimmed().toLongLong();
    }
    return need;
}

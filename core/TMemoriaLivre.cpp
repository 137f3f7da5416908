#include "TMemoriaLivre.h"

#include <QCoreApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void Devolve_Memoria_Livre()
{
#if defined(__GLIBC__)
    // Queued: a window's destructor calls it before its children are freed.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { malloc_trim(0); }, Qt::QueuedConnection);
#endif
}

void Ajusta_Alocador_De_Memoria()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
#endif
}

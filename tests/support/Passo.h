#pragma once

#include <QTest>

// A step of a journey made of helper calls; the journey stops at the first step that fails.
#define FAZ(passo)                                                                                           \
    do {                                                                                                     \
        passo;                                                                                               \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

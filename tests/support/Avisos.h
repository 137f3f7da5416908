#pragma once
// Call from a suite's init(): any warning during the test fails it (a bad connection, a
// painter misuse, a model misuse), except the offscreen platform's notices that it cannot
// do a window-manager request ("This plugin does not support raise()", "... grabbing the
// keyboard", which Qt's own file dialog asks): the windows ask for those on every platform,
// and only the test platform answers with a warning.

#include <QRegularExpression>
#include <QTest>

inline void falhaEmAviso()
{
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support (\\w+\\(\\)|grabbing the keyboard)$)")));
}

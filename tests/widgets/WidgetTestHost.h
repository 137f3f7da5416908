#pragma once

// A shown 400 x 670 screen with a button and an edit under where the
// overlays go, to check what clicks and keys reach.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

struct WidgetTestHost
{
    QWidget window;
    QPushButton *button = nullptr;
    QLineEdit *edit = nullptr;
    int buttonClicks = 0;

    WidgetTestHost()
    {
        window.resize(400, 670);
        button = new QPushButton(QStringLiteral("Buscar"), &window);
        button->setGeometry(20, 20, 360, 40);
        edit = new QLineEdit(&window);
        edit->setGeometry(20, 560, 360, 40);
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++buttonClicks; });
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("test screen not exposed");
    }

    // A click routed by the window to whatever lies at pos.
    void clickAt(QPoint pos) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pos); }
    // A click at the centre of w, routed by the window like a real one.
    void click(QWidget *w) { clickAt(w->mapTo(&window, w->rect().center())); }
    QPoint buttonCentre() const { return button->geometry().center(); }
};

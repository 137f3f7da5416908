// The keyboard rules of every window: Enter, Return and Space press the focused button,
// whatever kind of button it is, and nothing else; the focus ring shows when the focus came
// from the keyboard and not after a mouse click, and it is really drawn.

#include "Avisos.h"
#include "TClickLabel.h"
#include "TKeyboardNavigation.h"
#include "TLabel.h"
#include "TRectangle.h"
#include "Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A window with an edit above one control of the given kind, which counts its clicks.
struct Janela
{
    QWidget window;
    QLineEdit *edit = nullptr;
    QWidget *controle = nullptr;
    int cliques = 0;

    explicit Janela(const QString &tipo)
    {
        window.resize(300, 200);
        auto *col = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        col->addWidget(edit);
        if (tipo == QLatin1String("QPushButton")) {
            auto *b = new QPushButton(QStringLiteral("Copia Prod."), &window);
            b->setStyleSheet(Theme::flatButtonStyle(Theme::BrandDark, Theme::Brand, Theme::BrandLight, 6));
            QObject::connect(b, &QPushButton::clicked, b, [this] { ++cliques; });
            controle = b;
        } else if (tipo == QLatin1String("QToolButton")) {
            auto *b = new QToolButton(&window);
            b->setText(QStringLiteral("Voltar"));
            b->setStyleSheet(Theme::headerButtonStyle(8));
            QObject::connect(b, &QToolButton::clicked, b, [this] { ++cliques; });
            controle = b;
        } else if (tipo == QLatin1String("QCheckBox")) {
            auto *b = new QCheckBox(QStringLiteral("Mantenha-me Conectado"), &window);
            QObject::connect(b, &QCheckBox::clicked, b, [this] { ++cliques; });
            controle = b;
        } else if (tipo == QLatin1String("TRectangle")) {
            auto *r = new TRectangle(&window);
            r->setFillColor(QColor::fromRgba(Theme::Band));
            r->setKeyboardActivation(true);
            QObject::connect(r, &TShape::clicked, r, [this] { ++cliques; });
            controle = r;
        } else if (tipo == QLatin1String("TLabel")) {
            auto *l = new TLabel(QStringLiteral("Entrada"), &window);
            l->setHitTest(true);
            l->setKeyboardActivation(true);
            QObject::connect(l, &TLabel::clicked, l, [this] { ++cliques; });
            controle = l;
        } else {
            auto *l = new TClickLabel(QStringLiteral("Criar minha conta"), &window);
            l->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(l, &TClickLabel::clicked, l, [this] { ++cliques; });
            controle = l;
        }
        controle->setMinimumHeight(40);
        col->addWidget(controle);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("test window not active");
    }

    // A key as the user types it: to whatever has the focus in the window.
    void tecla(Qt::Key k) { QTest::keyClick(window.windowHandle(), k); }
    void clica(QWidget *w)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, w->mapTo(&window, w->rect().center()));
    }
    QImage imagem() const { return controle->grab().toImage(); }
};

} // namespace

class TstWidgetsTeclado : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TKeyboardNavigation::install(); }
    void init() { falhaEmAviso(); }

    void ativacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("focado");
        QTest::addColumn<int>("cliques");
        const char *tipos[]
            = { "QPushButton", "QToolButton", "QCheckBox", "TRectangle", "TLabel", "TClickLabel" };
        const std::pair<const char *, Qt::Key> teclas[]
            = { { "Return", Qt::Key_Return }, { "Enter", Qt::Key_Enter }, { "Space", Qt::Key_Space } };
        for (const char *t : tipos)
            for (const auto &[nome, k] : teclas)
                QTest::addRow("%s %s", t, nome) << QString::fromLatin1(t) << int(k) << true << 1;
        // The key belongs to the control with the focus: Enter in the edit presses nothing.
        for (const char *t : tipos)
            QTest::addRow("%s Return no campo", t)
                << QString::fromLatin1(t) << int(Qt::Key_Return) << false << 0;
    }

    void ativacao()
    {
        QFETCH(QString, tipo);
        QFETCH(int, tecla);
        QFETCH(bool, focado);
        QFETCH(int, cliques);
        Janela j(tipo);
        j.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), j.edit);
        if (focado) {
            j.tecla(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), j.controle);
        }
        j.tecla(Qt::Key(tecla));
        QCOMPARE(j.cliques, cliques);
    }

    void anel_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("anel");
        for (const char *t : { "QPushButton", "QToolButton", "TRectangle", "TLabel", "TClickLabel" }) {
            const QString tipo = QString::fromLatin1(t);
            QTest::addRow("%s Tab", t) << tipo << QStringLiteral("tab") << true;
            QTest::addRow("%s clique", t) << tipo << QStringLiteral("clique") << false;
            // Put there by the program (a dialog that closed gave it back): as the last input was.
            QTest::addRow("%s programa depois de tecla", t)
                << tipo << QStringLiteral("programa-tecla") << true;
            QTest::addRow("%s programa depois de clique", t)
                << tipo << QStringLiteral("programa-clique") << false;
            // A mouse press anywhere takes a ring down that a key put up.
            QTest::addRow("%s Tab e depois clique", t) << tipo << QStringLiteral("tab-clique") << false;
        }
    }

    void anel()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, como);
        QFETCH(bool, anel);
        Janela j(tipo);
        j.controle->setFocusPolicy(Qt::StrongFocus);
        j.edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), j.edit);
        const QImage semFoco = j.imagem();
        if (como == QLatin1String("tab") || como == QLatin1String("tab-clique")) {
            j.tecla(Qt::Key_Tab);
        } else if (como == QLatin1String("clique")) {
            QTest::mousePress(j.window.windowHandle(), Qt::LeftButton, {},
                j.controle->mapTo(&j.window, j.controle->rect().center()));
            QTest::mouseRelease(j.window.windowHandle(), Qt::LeftButton, {},
                j.controle->mapTo(&j.window, j.controle->rect().center()));
        } else {
            if (como == QLatin1String("programa-tecla"))
                j.tecla(Qt::Key_Shift);
            else
                j.clica(j.edit);
            j.controle->setFocus(Qt::OtherFocusReason);
        }
        if (como == QLatin1String("tab-clique")) {
            QVERIFY(TKeyboardNavigation::ringShown(j.controle));
            j.clica(j.edit); // the edit takes the focus: the control loses ring and focus
            j.controle->setFocus(Qt::OtherFocusReason);
        }
        QTRY_COMPARE(QApplication::focusWidget(), j.controle);
        QCOMPARE(TKeyboardNavigation::ringShown(j.controle), anel);
        // The ring is drawn: the control looks different with it than without the focus.
        QCOMPARE(j.imagem() != semFoco, anel);
    }
};

QTEST_MAIN(TstWidgetsTeclado)
#include "tst_widgets_teclado.moc"

// The contract every animated widget keeps: show and hide animate, isAnimating()
// tells whether a transition is under way, animationFinished() reports the end
// of a transition, and the animation switch, or a desktop that asks for no
// motion, makes everything end at once.
//
// "Exactly once" means: every transition that completes emits the signal once,
// when the widget is at rest (isAnimating() already false, the widget already in
// its new state); a transition cut short by the opposite call never emits; so a
// show interrupted by a hide (or the reverse) gives one signal in all, from the
// transition that ends. The loading overlay's hide is instant (it releases the
// overlay) and counts as a transition that completes inside Hide().

#include "Avisos.h"
#include "TActionSheet.h"
#include "TAnimations.h"
#include "TArc.h"
#include "TCustomCombobox.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "TSlideStack.h"
#include "WidgetTestHost.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QApplication>
#include <QBasicTimer>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <functional>
#include <memory>

namespace {

// Animation clock for the suite: it ticks with the wall clock, but every tick
// moves animations by one frame only. A machine that stalls slows the
// animations down instead of letting them jump to their end, so a test can
// always catch a transition in its middle.
class SteadyAnimationClock : public QAnimationDriver
{
public:
    static constexpr int Frame = 16;
    // Time since the clock last started, as the animation timer expects.
    qint64 elapsed() const override { return m_now; }

protected:
    void start() override
    {
        m_now = 0;
        QAnimationDriver::start();
        m_tick.start(Frame, Qt::PreciseTimer, this);
    }
    void stop() override
    {
        m_tick.stop();
        QAnimationDriver::stop();
    }
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() != m_tick.timerId())
            return QAnimationDriver::timerEvent(e);
        m_now += Frame;
        advance();
    }

private:
    QBasicTimer m_tick;
    qint64 m_now = 0;
};

// A desktop that asks for no motion through one of the style's hints.
class NoMotionStyle : public QProxyStyle
{
public:
    explicit NoMotionStyle(QStyle::StyleHint off)
        : QProxyStyle(QStringLiteral("Fusion"))
        , m_off(off)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == m_off)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QStyle::StyleHint m_off;
};

enum class Kind { ActionSheet, Combobox, FancyDialog, SlideStack, Loading };
// Animations on; off by the switch; off by the desktop's style hint, or by its animation
// duration of 0.
enum class Motion { On, SwitchOff, DesktopAnimateOff, DesktopDurationZero };

// What the test needs of one widget, in the same terms for all of them.
struct Contract
{
    std::function<void()> show;
    std::function<void()> hide;
    std::function<bool()> isShown;
    std::function<bool()> isAnimating;
    QObject *emitter = nullptr; // carries animationFinished()
    // Checks (QCOMPARE/QVERIFY) the values a finished transition leaves.
    std::function<void(bool shown)> checkAtRest;
};

template <typename T> T *named(QWidget &host, const char *name)
{
    return host.findChild<T *>(QLatin1String(name));
}

Contract actionSheet(WidgetTestHost &h)
{
    auto *sheet = new TActionSheet(&h.window);
    sheet->AddItem(QString(), QStringLiteral("Entrada"), {}, QColor(0xFF018ABE), 17);
    return { [sheet] { sheet->ShowMenu(); }, [sheet] { sheet->HideMenu(); },
        [sheet] { return sheet->isMenuShown(); }, [sheet] { return sheet->isAnimating(); }, sheet,
        [sheet, &h](bool shown) {
            auto *veil = named<TRectangle>(h.window, "rectFundo");
            auto *menu = named<QWidget>(h.window, "rectMenu");
            const int height = sheet->sheetHeight();
            QCOMPARE(height, 40 + 56);
            QCOMPARE(veil->isVisible(), shown);
            if (shown) {
                QCOMPARE(veil->opacity(), sheet->BackgroundOpacity());
                QCOMPARE(sheet->sheetBottom(), 70.0);
                QCOMPARE(menu->geometry(), QRect(10, 670 - 70 - height, 380, height));
            } else {
                QCOMPARE(sheet->sheetBottom(), qreal(-(height + 100)));
                QCOMPARE(menu->y(), 670 + 100);
            }
        } };
}

Contract combobox(WidgetTestHost &h)
{
    auto *chooser = new TCustomCombobox(&h.window);
    chooser->AddItem(QStringLiteral("5102"), QStringLiteral("Venda de mercadoria"));
    return { [chooser] { chooser->ShowMenu(); }, [chooser] { chooser->HideMenu(); },
        [chooser] { return chooser->Visible(); }, [chooser] { return chooser->isAnimating(); }, chooser,
        [chooser, &h](bool shown) {
            auto *panel = named<QWidget>(h.window, "rectFundo");
            QCOMPARE(panel->isVisible(), shown);
            QCOMPARE(chooser->slideX(), shown ? 0.0 : 400.0 + 100);
            QCOMPARE(panel->geometry(), QRect(shown ? 0 : 500, 0, 400, 670));
        } };
}

Contract fancyDialog(WidgetTestHost &h)
{
    auto *fancy = new TFancyDialog(&h.window);
    return { [fancy] {
                fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"),
                    QStringLiteral("Usuário gravado"), QStringLiteral("OK"));
            },
        // the box goes away only through its buttons
        [&h] { h.click(named<QWidget>(h.window, "RectBtn1")); }, [fancy] { return fancy->isShown(); },
        [fancy] { return fancy->isAnimating(); }, fancy,
        [fancy, &h](bool shown) {
            auto *veil = named<TRectangle>(h.window, "Fundo");
            auto *layer = named<TShape>(h.window, "Layout");
            QCOMPARE(veil->isVisible(), shown);
            QCOMPARE(layer->isVisible(), shown);
            if (!shown)
                return;
            QCOMPARE(float(veil->opacity()), fancy->BackgroundOpacity);
            QCOMPARE(layer->opacity(), 1.0);
            QCOMPARE(named<TArc>(h.window, "Arco")->endAngle(), 360.0);
            // the check mark, drawn once the ring has closed
            QCOMPARE(named<TRectangle>(h.window, "RectIcon1")->shapeWidth(), 30.0);
            QCOMPARE(named<TRectangle>(h.window, "RectIcon2")->shapeWidth(), 60.0);
        } };
}

Contract slideStack(WidgetTestHost &h)
{
    auto *stack = new TSlideStack(&h.window);
    stack->setGeometry(h.window.rect());
    stack->addPage(new QWidget);
    stack->addPage(new QWidget);
    stack->show();
    // "shown" is the second page, "hidden" the first
    return { [stack] { stack->setCurrentIndex(1); }, [stack] { stack->setCurrentIndex(0); },
        [stack] { return stack->currentIndex() == 1; }, [stack] { return stack->isAnimating(); }, stack,
        [stack](bool shown) {
            const int current = shown ? 1 : 0;
            QCOMPARE(stack->slideProgress(), 1.0);
            QCOMPARE(stack->page(current)->geometry(), stack->rect());
            QVERIFY(stack->page(current)->isVisible());
            QVERIFY(!stack->page(1 - current)->isVisible());
        } };
}

Contract loading(WidgetTestHost &h)
{
    return { [&h] { TLoading::Show(&h.window, QStringLiteral("Consultando Produto")); },
        [] { TLoading::Hide(); }, [] { return TLoading::isShown(); }, [] { return TLoading::isAnimating(); },
        TLoading::instance(),
        [&h](bool shown) {
            auto *veil = named<TShape>(h.window, "LoadingVeil");
            auto *layer = named<TShape>(h.window, "LoadingLayer");
            QCOMPARE(veil != nullptr, shown);
            QCOMPARE(layer != nullptr, shown);
            if (!shown)
                return;
            QVERIFY(veil->isVisible());
            QCOMPARE(veil->opacity(), 0.7);
            QCOMPARE(layer->opacity(), 1.0);
        } };
}

Contract contractFor(Kind kind, WidgetTestHost &h)
{
    switch (kind) {
    case Kind::ActionSheet:
        return actionSheet(h);
    case Kind::Combobox:
        return combobox(h);
    case Kind::FancyDialog:
        return fancyDialog(h);
    case Kind::SlideStack:
        return slideStack(h);
    case Kind::Loading:
        break;
    }
    return loading(h);
}

// Finite animations under the host window that are running (spinners, which
// loop for ever, are not transitions).
QList<QAbstractAnimation *> runningTransitions(QWidget &host)
{
    QList<QAbstractAnimation *> running;
    for (QAbstractAnimation *a : host.findChildren<QAbstractAnimation *>())
        if (a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0)
            running << a;
    return running;
}

// A transition is caught in its middle once it has run a few frames.
bool wellUnderWay(QWidget &host)
{
    for (QAbstractAnimation *a : runningTransitions(host))
        if (a->currentTime() >= 3 * SteadyAnimationClock::Frame)
            return true;
    return false;
}

// Notes what the widget says about itself (animating, shown) at each signal.
class StateAtSignal : public QObject
{
    Q_OBJECT
public:
    explicit StateAtSignal(const Contract &w)
        : m_w(w)
    {
        connect(w.emitter, SIGNAL(animationFinished()), this, SLOT(note()));
    }
    QList<std::pair<bool, bool>> seen;

private slots:
    void note() { seen.append({ m_w.isAnimating(), m_w.isShown() }); }

private:
    const Contract &m_w;
};

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Motion)

class TestAnimacao : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_clock.install();
        m_styleName = QApplication::style()->name();
    }
    void init()
    {
        falhaEmAviso();
        TAnimations::setEnabled(true);
    }
    void cleanup()
    {
        TLoading::Hide();
        TAnimations::setEnabled(true);
        QApplication::setStyle(m_styleName);
    }

    void contract_data();
    void contract();

private:
    SteadyAnimationClock m_clock;
    QString m_styleName;
};

void TestAnimacao::contract_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("startShown"); // reached and settled before counting
    QTest::addColumn<QString>("calls"); // S = show, H = hide, in order
    QTest::addColumn<bool>("midway"); // interrupt a few frames in, not at once
    QTest::addColumn<Motion>("motion");

    const struct
    {
        Kind kind;
        const char *name;
        bool hideAnimates;
    } kinds[] = { { Kind::ActionSheet, "sheet", true }, { Kind::Combobox, "chooser", true },
        { Kind::FancyDialog, "dialog", true }, { Kind::SlideStack, "slidestack", true },
        { Kind::Loading, "loading", false } };
    const struct
    {
        const char *name;
        bool startShown;
        const char *calls;
        bool midway;
        Motion motion;
    } scenarios[] = {
        { "show", false, "S", false, Motion::On },
        { "hide", true, "H", false, Motion::On },
        { "hide during show, at once", false, "SH", false, Motion::On },
        { "hide during show, midway", false, "SH", true, Motion::On },
        { "show during hide, at once", true, "HS", false, Motion::On },
        { "show during hide, midway", true, "HS", true, Motion::On },
        { "show, animations off", false, "S", false, Motion::SwitchOff },
        { "hide, animations off", true, "H", false, Motion::SwitchOff },
        { "show, desktop without animations", false, "S", false, Motion::DesktopAnimateOff },
        { "hide, desktop without animations", true, "H", false, Motion::DesktopAnimateOff },
        { "show, desktop animation speed instant", false, "S", false, Motion::DesktopDurationZero },
        { "hide, desktop animation speed instant", true, "H", false, Motion::DesktopDurationZero },
    };
    for (const auto &k : kinds)
        for (const auto &s : scenarios) {
            // an instant hide cannot be interrupted
            if (!k.hideAnimates && QByteArray(s.calls) == "HS")
                continue;
            QTest::addRow("%s: %s", k.name, s.name)
                << k.kind << s.startShown << QString::fromLatin1(s.calls) << s.midway << s.motion;
        }
}

void TestAnimacao::contract()
{
    QFETCH(Kind, kind);
    QFETCH(bool, startShown);
    QFETCH(QString, calls);
    QFETCH(bool, midway);
    QFETCH(Motion, motion);

    WidgetTestHost h;
    Contract w = contractFor(kind, h);
    QVERIFY(w.emitter);

    if (startShown) {
        w.show();
        QTRY_VERIFY(!w.isAnimating());
        QVERIFY(w.isShown());
    }
    TAnimations::setEnabled(motion != Motion::SwitchOff);
    if (motion == Motion::DesktopAnimateOff)
        QApplication::setStyle(new NoMotionStyle(QStyle::SH_Widget_Animate));
    else if (motion == Motion::DesktopDurationZero)
        QApplication::setStyle(new NoMotionStyle(QStyle::SH_Widget_Animation_Duration));

    QSignalSpy finished(w.emitter, SIGNAL(animationFinished()));
    QVERIFY(finished.isValid());
    StateAtSignal atSignal(w);

    for (int i = 0; i < calls.size(); ++i) {
        if (i > 0) {
            // the call before this one is still under way: this one interrupts it
            QVERIFY(w.isAnimating());
            if (midway) {
                QVERIFY(QTest::qWaitFor([&] { return wellUnderWay(h.window); }));
                QVERIFY(w.isAnimating());
            }
            QCOMPARE(finished.count(), 0);
        }
        if (calls.at(i) == QLatin1Char('S'))
            w.show();
        else
            w.hide();
    }
    const bool endShown = calls.endsWith(QLatin1Char('S'));
    if (motion != Motion::On) {
        // with animations off the transition has ended before the call returns
        QCOMPARE(finished.count(), 1);
        QVERIFY(!w.isAnimating());
    }
    QTRY_VERIFY(!w.isAnimating());
    // nothing is left running that could still emit
    QVERIFY(runningTransitions(h.window).isEmpty());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(w.isShown(), endShown);
    // the signal came when the widget was already at rest in its new state
    const QList<std::pair<bool, bool>> atRest { { false, endShown } };
    QCOMPARE(atSignal.seen, atRest);
    w.checkAtRest(endShown);
}

QTEST_MAIN(TestAnimacao)
#include "tst_widgets_animacao.moc"

#pragma once

#include "TCallbacks.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;
class TArc;
class TFloatAnimation;
class TFocusTrap;
class TLabel;
class TLayer;
class TRectangle;

// Kind of a message; tells the ring's colour and the mark drawn in it.
enum class TIconDialog { Success, Warning, Error, Info, Question };

// The message box of a screen: a veil over the whole screen and a white box
// with an animated ring, a mark for the kind, a title, a message and one or
// two buttons. It is built once on the host screen (which owns its controls)
// and shown as often as needed. Show() returns at once; when a button is
// pressed the box fades out and then that button's callback runs, with the
// dialog as Sender. Return/Enter presses the focused button (button 1 at
// first), Escape the second button when there are two, else the only one.
class TFancyDialog : public QObject
{
    Q_OBJECT
public:
    explicit TFancyDialog(QWidget *Frm);
    ~TFancyDialog() override;

    void Show(TIconDialog icon, const QString &titulo, const QString &mensagem,
        const QString &TextoBtn1 = QStringLiteral("OK"), TCallbackProc CallBackBtn1 = {},
        const QString &TextoBtn2 = {}, TCallbackProc CallBackBtn2 = {});

    // Up on the screen: from Show() until the closing fade has ended.
    bool isShown() const;
    // When the box is an open notice (kind Info, a single button), presses that button and
    // says so; any other box is left as it is. A notice asks nothing: work that comes after
    // it (a barcode scan) need not wait for it to be read.
    bool closeNotice();
    // Fading in or out, or drawing the ring or the mark.
    bool isAnimating() const;
    QString titulo() const;
    QString mensagem() const;
    TIconDialog icon() const { return Ficon; }
    QWidget *host() const { return m_host; }

    // Opacity that the veil reaches when shown (0.7 after creation).
    float BackgroundOpacity = 0.7f;
    // Free for the caller; the dialog never reads or writes them.
    QString TagString;
    QString TagString2;
    int Tag = 0;
    int Tag2 = 0;
    double TagFloat = 0;
    double TagFloat2 = 0;
    QDateTime TagDate;

signals:
    // The box has faded out after a button press (before its callback runs).
    void closed(int button);
    // The opening has ended (ring closed, mark drawn, box faded in), or the
    // box has faded out after a button press (just after closed()). Once per
    // transition that ends; one cut short by a press or a new Show is silent.
    void animationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Hidden, Open, Closing };
    void build();
    void stopAnimations();
    void showKind(TIconDialog icon);
    void showTexts(
        const QString &titulo, const QString &mensagem, const QString &TextoBtn1, const QString &TextoBtn2);
    void startOpening();
    void buildVeil(QWidget *frm);
    void buildRing();
    void buildTexts();
    void buildButtons();
    void buildAnimations();
    void layoutBox();
    void layoutTexts();
    void layoutButtons();
    void drawMark();
    void settleOpening();
    void buttonClicked(int n);
    void finishClose();
    QList<QWidget *> focusables() const;

    QPointer<QWidget> m_host;
    TIconDialog Ficon = TIconDialog::Success;
    State m_state = State::Hidden;
    int m_generation = 0;
    bool m_markStarted = false; // the ring has closed and the mark is being drawn

    QPointer<TLayer> Layout;
    const QObject *m_layoutId = nullptr; // identity only, for the event filter
    QPointer<QWidget> LayoutBtn;
    QPointer<TRectangle> Fundo;
    QPointer<TRectangle> RectMsg;
    QPointer<TRectangle> RectBtn1;
    QPointer<TRectangle> RectBtn2;
    QPointer<TRectangle> RectIcon1;
    QPointer<TRectangle> RectIcon2;
    QPointer<TArc> Arco;
    QPointer<TLabel> LabelTitulo;
    QPointer<TLabel> LabelMensagem;
    QPointer<QScrollArea> m_msgArea; // holds the message; scrolls only a message too long for any box
    QPointer<TLabel> LabelBtn1;
    QPointer<TLabel> LabelBtn2;
    QPointer<TLabel> LabelIcon;
    QPointer<TFloatAnimation> AnimacaoArco;
    QPointer<TFloatAnimation> AnimacaoFundo; // the closing fade of the box layer
    QPointer<TFloatAnimation> m_veilIn;
    QPointer<TFloatAnimation> m_boxIn;
    QPointer<TFloatAnimation> m_bar1;
    QPointer<TFloatAnimation> m_bar2;
    QPointer<TFocusTrap> m_trap;

    TCallbackProc CallBack1;
    TCallbackProc CallBack2;
    TCallbackProc m_pending; // the callback of the press being closed
};

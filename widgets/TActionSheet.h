#pragma once

#include "TCallbacks.h"
#include "Theme.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class TFloatAnimation;
class TFocusTrap;
class TLabel;
class TLayer;
class TRectangle;

// Bottom sheet of options: over a dimmed screen, a white panel with a title
// row and one row per option slides up from the bottom edge, with a separate
// cancel box under it. Options are listed from the one added last (top) to
// the one added first. Each option runs its own callback with its label as
// Sender (the label's TagString holds the option's code); the sheet does not
// close by itself on a choice: the callback calls HideMenu(). A click on the
// veil or on the cancel box (or Escape) closes it without running any option.
class TActionSheet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal sheetBottom READ sheetBottom WRITE setSheetBottom)
public:
    explicit TActionSheet(QWidget *Frm);
    ~TActionSheet() override;

    void AddItem(const QString &codItem, const QString &itemText, TExecutaClick ACallBack,
        QColor fontTextColor, int fontSize);
    void ShowMenu();
    void HideMenu();
    // Handler of clicks on the veil and on the cancel box: closes the sheet.
    void ClickBackground(QObject *Sender);

    bool isMenuShown() const { return m_shown; }
    bool isAnimating() const;

    QString TitleMenuText() const { return FTitleMenuText; }
    void setTitleMenuText(const QString &t) { FTitleMenuText = t; }
    int TitleFontSize() const { return FTitleFontSize; }
    void setTitleFontSize(int s) { FTitleFontSize = s; }
    QColor TitleFontColor() const { return FTitleFontColor; }
    void setTitleFontColor(const QColor &c) { FTitleFontColor = c; }
    QString CancelMenuText() const { return FCancelMenuText; }
    void setCancelMenuText(const QString &t) { FCancelMenuText = t; }
    QColor CancelFontColor() const { return FCancelFontColor; }
    void setCancelFontColor(const QColor &c) { FCancelFontColor = c; }
    int CancelFontSize() const { return FCancelFontSize; }
    void setCancelFontSize(int s) { FCancelFontSize = s; }
    double BackgroundOpacity() const { return FBackgroundOpacity; }
    void setBackgroundOpacity(double o) { FBackgroundOpacity = o; }
    QColor MenuColor() const { return FMenuColor; }
    void setMenuColor(const QColor &c) { FMenuColor = c; }
    QString TagString() const { return FTagString; }
    void setTagString(const QString &s) { FTagString = s; }
    int Tag() const { return FTag; }
    void setTag(int t) { FTag = t; }

    // Height of the sheet as last shown (title row + 56 per option).
    int sheetHeight() const;
    // Distance from the sheet's bottom edge to the screen's bottom edge.
    qreal sheetBottom() const { return m_bottom; }
    void setSheetBottom(qreal b);

signals:
    void animationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QPointer<TRectangle> line;
        QPointer<TLabel> label;
    };
    void layoutSheet();
    // The sheet and its cancel box are shown while up or sliding, hidden once slid out.
    void setSheetShown(bool on);
    // The options and the cancel text take the focus only while the sheet is up.
    void setKeyboardReach(bool on);
    QList<QWidget *> focusables() const;

    QPointer<QWidget> m_host;
    QPointer<TRectangle> rectFundo;
    QPointer<TRectangle> rectMenu;
    QPointer<TRectangle> rectCancelar;
    QPointer<TLayer> lyt;
    const QObject *m_lytId = nullptr; // identity only, for the event filter
    QPointer<TFloatAnimation> ani;
    QPointer<TFloatAnimation> m_slide;
    QPointer<TLabel> lblTitulo;
    QPointer<TLabel> lblCanc;
    QPointer<TFocusTrap> m_trap;
    QList<Row> m_rows;

    QString FTitleMenuText = QStringLiteral("Escolha uma opção");
    QString FCancelMenuText = QStringLiteral("Cancelar");
    QString FTagString;
    int alturaItems = 0;
    int FTitleFontSize = Theme::FontSheetTitle;
    int FCancelFontSize = Theme::FontSheetCancel;
    int FTag = 0;
    QColor FCancelFontColor = QColor::fromRgba(Theme::SheetCancel);
    QColor FMenuColor = QColor::fromRgba(Theme::White);
    QColor FTitleFontColor = QColor::fromRgba(Theme::SheetTitle);
    double FBackgroundOpacity = Theme::SheetVeilOpacity;

    int m_titleHeight = 0;
    int m_height = Theme::SheetInitialHeight;
    qreal m_bottom = -900;
    bool m_shown = false;
};

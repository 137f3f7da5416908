#pragma once

#include "TCallbacks.h"
#include "Theme.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TFloatAnimation;
class TFocusTrap;
class TLabel;
class TRectangle;

// Full-screen chooser: a panel slides in from the right edge with a title, an
// optional subtitle, a back button and a scrolling list of option boxes (in
// the order added). A click on an option sets CodItem/DescrItem to its code
// and text and then runs OnClick with the option's label as Sender; the
// chooser stays until the callback calls HideMenu(). The back button (or
// Escape) empties CodItem/DescrItem and slides the panel out without OnClick.
class TCustomCombobox : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal slideX READ slideX WRITE setSlideX)
public:
    explicit TCustomCombobox(QWidget *Frm);
    ~TCustomCombobox() override;

    void AddItem(const QString &codItem, const QString &itemText);
    void ShowMenu();
    void HideMenu();
    void ItemClick(QObject *Sender);
    void ClickCancel(QObject *Sender);

    // True from ShowMenu() until HideMenu().
    bool Visible() const { return FVisible; }
    bool isAnimating() const;
    QString CodItem() const { return FCodItem; }
    QString DescrItem() const { return FDescrItem; }
    void setOnClick(TExecutaClickWin cb) { ACallBack = std::move(cb); }

    QString TitleMenuText() const { return FTitleMenuText; }
    void setTitleMenuText(const QString &t) { FTitleMenuText = t; }
    QString SubTitleMenuText() const { return FSubTitleMenuText; }
    void setSubTitleMenuText(const QString &t) { FSubTitleMenuText = t; }
    int TitleFontSize() const { return FTitleFontSize; }
    void setTitleFontSize(int s) { FTitleFontSize = s; }
    QColor TitleFontColor() const { return FTitleFontColor; }
    void setTitleFontColor(const QColor &c) { FTitleFontColor = c; }
    int SubTitleFontSize() const { return FSubTitleFontSize; }
    void setSubTitleFontSize(int s) { FSubTitleFontSize = s; }
    QColor SubTitleFontColor() const { return FSubTitleFontColor; }
    void setSubTitleFontColor(const QColor &c) { FSubTitleFontColor = c; }
    int ItemFontSize() const { return FItemFontSize; }
    void setItemFontSize(int s) { FItemFontSize = s; }
    QColor ItemFontColor() const { return FItemFontColor; }
    void setItemFontColor(const QColor &c) { FItemFontColor = c; }
    QColor ItemBackgroundColor() const { return FItemBackgroundColor; }
    void setItemBackgroundColor(const QColor &c) { FItemBackgroundColor = c; }
    QColor BackgroundColor() const { return FBackgroundColor; }
    void setBackgroundColor(const QColor &c) { FBackgroundColor = c; }

    // Horizontal position of the panel (0: covering the screen).
    qreal slideX() const { return m_x; }
    void setSlideX(qreal x);

signals:
    void animationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanel();
    qreal offX() const;
    QList<QWidget *> focusables() const;

    QPointer<QWidget> m_host;
    QPointer<TRectangle> rectFundo;
    QPointer<TRectangle> rectItem;
    QPointer<QScrollArea> vert;
    QPointer<QWidget> m_list;
    QVBoxLayout *m_listLayout = nullptr;
    QPointer<TFloatAnimation> ani;
    QPointer<QToolButton> btnBack;
    QPointer<TLabel> lblTitulo;
    QPointer<TLabel> lblSubTitulo;
    QPointer<TLabel> lblItem;
    QPointer<TFocusTrap> m_trap;
    QList<QPointer<TLabel>> m_items;

    QString FTitleMenuText = QStringLiteral("Escolha uma opção");
    QString FSubTitleMenuText;
    QString FCodItem;
    QString FDescrItem;
    int FTitleFontSize = Theme::FontChooserTitle;
    int FItemFontSize = Theme::FontChooserItem;
    int FSubTitleFontSize = Theme::FontChooserSubTitle;
    QColor FBackgroundColor = QColor::fromRgba(Theme::White);
    QColor FTitleFontColor = QColor::fromRgba(Theme::ChooserText);
    QColor FSubTitleFontColor = QColor::fromRgba(Theme::ChooserSubTitle);
    QColor FItemFontColor = QColor::fromRgba(Theme::ChooserText);
    QColor FItemBackgroundColor = QColor::fromRgba(Theme::White);
    bool FVisible = false;
    TExecutaClickWin ACallBack;

    int m_titleH = 0, m_titleTop = 0, m_titleBottom = 0;
    int m_subH = 0, m_subTop = 0, m_subBottom = 0;
    qreal m_x = 0;
};

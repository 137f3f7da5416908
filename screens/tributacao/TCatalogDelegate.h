#pragma once

// Paints a catalogue item from its named objects and tells which object lies under a
// point, so a click knows whether it hit the arrow.

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

#include <array>

// The objects of an item, in painting order.
enum class TCatalogObject { None = -1, Title, Photo, NcmTit, Ncm, CestTit, Cest, IcmsTit, Icms, Ok, Count };

struct TCatalogItemLayout
{
    std::array<QRect, int(TCatalogObject::Count)> rects; // relative to the item's top-left

    // Object rectangles of an item in a list `width` wide (the title is width - 104 wide).
    static TCatalogItemLayout forWidth(int width);
    QRect rect(TCatalogObject o) const { return rects[size_t(o)]; }
    // The topmost object under `pos` (relative to the item), or None.
    TCatalogObject objectAt(QPoint pos) const;
};

class TCatalogDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TCatalogDelegate(QObject *parent = nullptr);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The object under `pos` (view coordinates) for an item painted in `itemRect`.
    static TCatalogObject objectAt(const QRect &itemRect, QPoint pos);

private:
    QFont m_titleFont;
    QFont m_captionFont;
    QFont m_valueFont;
    QPixmap m_chevron;
    QPixmap m_semFoto;
};

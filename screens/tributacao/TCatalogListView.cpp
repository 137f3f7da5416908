/*
 * A list view for catalogue items: no selection, uniform heights, scrolling by pixel. Clicks and
 * Return become itemClickEx(row, object), using the delegate's hit test, and the pointer becomes a
 * hand over the arrow. Before each paint, thumbnails are prepared for the visible rows and a
 * screen on each side. A change that touches only one row's photo repaints just that photo box.
 * beginUpdate and endUpdate nest, and suspend viewport painting between them.
 */
#include "TCatalogListView.h"

#include "TCatalogDelegate.h"
#include "TCatalogModel.h"
#include "Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

TCatalogListView::TCatalogListView(QWidget *parent)
    : QListView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One scroll step moves half an item.
    verticalScrollBar()->setSingleStep(Theme::CatalogItemHeight / 2);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor::fromRgba(Theme::White));
    setPalette(pal);
}

void TCatalogListView::beginUpdate()
{
    // The counter nests: only the first beginUpdate turns painting off, so two begins need two
    // ends.
    if (m_updating++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TCatalogListView::endUpdate()
{
    // An unmatched endUpdate is ignored, which keeps the counter from going below zero.
    if (m_updating == 0)
        return;
    if (--m_updating == 0) {
        viewport()->setUpdatesEnabled(true);
        // A single repaint covers every change that was held back.
        viewport()->update();
    }
}

QPoint TCatalogListView::objectCentre(int row, int object) const
{
    const QRect item = visualRect(model()->index(row, 0));
    const auto layout = TCatalogItemLayout::forWidth(item.width());
    // The object's centre in viewport coordinates, from the same layout the delegate paints with.
    return layout.rect(TCatalogObject(object)).center() + item.topLeft();
}

void TCatalogListView::dataChanged(
    const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A change counts as photo-only when roles is not empty and every role in it is a photo role.
    // Empty roles means any data may have changed.
    const bool onlyPhoto = !roles.isEmpty() && std::all_of(roles.cbegin(), roles.cend(), [](int r) {
        return r == TCatalogModel::FotoStateRole || r == TCatalogModel::ThumbRole;
    });
    // Ranges, other roles and invalid indexes go to the base class's full handling.
    if (!onlyPhoto || topLeft != bottomRight || !topLeft.isValid()) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QRect item = visualRect(topLeft);
    // While updates are suspended nothing is queued, because endUpdate repaints the whole
    // viewport.
    if (item.isValid() && !isUpdating())
        viewport()->update(TCatalogItemLayout::forWidth(item.width())
                               .rect(TCatalogObject::Photo)
                               .translated(item.topLeft()));
}

void TCatalogListView::prepareThumbs()
{
    auto *catalog = qobject_cast<TCatalogModel *>(model());
    if (!catalog || catalog->count() == 0)
        return;
    // The indexes of the rows at the viewport's top and bottom edges.
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    // With no row at the bottom edge (a list shorter than the viewport), the model's last row is
    // used.
    const int last = bottom.isValid() ? bottom.row() : catalog->count() - 1;
    const int screen = last - first + 1;
    const qreal dpr = viewport()->devicePixelRatioF();
    // The rows on screen first, then a screen above and one below, so that scrolling either
    // way finds its photos already decoded.
    catalog->prepareThumbs(first, last, dpr);
    // The visible rows are asked for first. For example, with rows 10 to 19 visible, screen is 10
    // and the second call asks for -10 to 29.
    catalog->prepareThumbs(first - screen, last + screen, dpr);
}

void TCatalogListView::paintEvent(QPaintEvent *event)
{
    prepareThumbs();
    QListView::paintEvent(event);
    // painted is emitted after the base class has drawn the items.
    emit painted();
}

void TCatalogListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    // The base class sees every release, but only the left button is reported.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    if (!idx.isValid())
        return;
    // The object may be None, -1, for a click in a gap between objects.
    emit itemClickEx(idx.row(), int(TCatalogDelegate::objectAt(visualRect(idx), pos)));
}

void TCatalogListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    // Only the arrow reacts to a click: the pointer says so.
    const QPoint pos = event->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    const bool seta = idx.isValid() && TCatalogDelegate::objectAt(visualRect(idx), pos) == TCatalogObject::Ok;
    // The cursor is set on the viewport, where the items are.
    viewport()->setCursor(seta ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TCatalogListView::keyPressEvent(QKeyEvent *event)
{
    // Return on the current item opens it, as a click on its arrow does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // Return and Enter report the Ok object whatever lies under the pointer. Once accepted,
        // the base class never sees them.
        emit itemClickEx(currentIndex().row(), int(TCatalogObject::Ok));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

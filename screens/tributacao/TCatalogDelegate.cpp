/*
 * Lays out and paints one catalogue item. The layout gives each object a rectangle relative to the
 * item, and hit-testing in objectAt uses the same forWidth layout that paint uses, so a click
 * lands on the object drawn there. The constructor prepares the fonts and the two pictures once.
 * Each paint fills a white background and a bottom separator line, then draws the photo, the
 * title, the captions, the values and the arrow. Texts outside the exposed area are skipped.
 */
#include "TCatalogDelegate.h"

#include "TCatalogModel.h"
#include "TCatalogPictures.h"
#include "Theme.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

using namespace zn4::catalog; // the pictures

// Only the title's width and the arrow's x depend on the width; every other rectangle comes fixed
// from Theme.
TCatalogItemLayout TCatalogItemLayout::forWidth(int width)
{
    TCatalogItemLayout l;
    auto set = [&l](TCatalogObject o, QRect r) { l.rects[size_t(o)] = r; };
    QRect title = Theme::CatalogTitleRect;
    // The title is CatalogTitleWidthCut narrower than the item, clamped at 0 so a very narrow list
    // never gets a negative width.
    title.setWidth(qMax(0, width - Theme::CatalogTitleWidthCut));
    set(TCatalogObject::Title, title);
    set(TCatalogObject::Photo, Theme::CatalogPhotoRect);
    set(TCatalogObject::NcmTit, Theme::CatalogNcmTitRect);
    set(TCatalogObject::Ncm, Theme::CatalogNcmRect);
    set(TCatalogObject::CestTit, Theme::CatalogCestTitRect);
    set(TCatalogObject::Cest, Theme::CatalogCestRect);
    set(TCatalogObject::IcmsTit, Theme::CatalogIcmsTitRect);
    set(TCatalogObject::Icms, Theme::CatalogIcmsRect);
    set(TCatalogObject::Ok,
        QRect(width - Theme::CatalogOkRightMargin - Theme::CatalogOkSize, Theme::CatalogOkTop,
            Theme::CatalogOkSize, Theme::CatalogOkSize));
    return l;
}

TCatalogObject TCatalogItemLayout::objectAt(QPoint pos) const
{
    // The search runs backwards, so the object painted last wins where rectangles overlap: Ok,
    // last in the enum, is checked first.
    for (int i = int(TCatalogObject::Count) - 1; i >= 0; --i) {
        if (rects[size_t(i)].contains(pos))
            return TCatalogObject(i);
    }
    // A point in a gap between objects falls through to None.
    return TCatalogObject::None;
}

TCatalogDelegate::TCatalogDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_titleFont.setPixelSize(Theme::FontCatalogTitle);
    m_titleFont.setWeight(QFont::DemiBold);
    m_captionFont.setPixelSize(Theme::FontCatalogCaption);
    m_valueFont.setPixelSize(Theme::FontCatalogValue);
    m_valueFont.setWeight(QFont::DemiBold);
    m_chevron = chevron();
    m_semFoto = semFoto();
}

// A point outside the item returns None before any layout is built. The point is then moved into
// item coordinates.
TCatalogObject TCatalogDelegate::objectAt(const QRect &itemRect, QPoint pos)
{
    if (!itemRect.contains(pos))
        return TCatalogObject::None;
    return TCatalogItemLayout::forWidth(itemRect.width()).objectAt(pos - itemRect.topLeft());
}

QSize TCatalogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every item has the same height, and its width follows the view.
    return QSize(option.rect.width(), Theme::CatalogItemHeight);
}

void TCatalogDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TCatalogModel *>(index.model());
    // Nothing is painted for another model or for a row past the model's count.
    if (!model || index.row() >= model->count())
        return;
    const TCatalogItem &it = model->item(index.row());
    const TCatalogItemLayout l = TCatalogItemLayout::forWidth(option.rect.width());

    p->save();
    // After the translate, the item-relative layout rectangles are used as they are.
    p->translate(option.rect.topLeft());
    // The part of the item the paint exposes (the widget's own clip, in item coordinates):
    // texts outside it are not laid out at all, so a photo arriving or a strip scrolled in
    // does not shape every text of the item again.
    QRect exposed(0, 0, option.rect.width(), Theme::CatalogItemHeight);
    // The system clip is in device coordinates. The inverted device transform, which includes the
    // translate, brings it into item coordinates. Without a clip, the whole item counts as
    // exposed.
    if (const QPaintEngine *engine = p->paintEngine(); engine && !engine->systemClip().isEmpty())
        exposed &= p->deviceTransform()
                       .inverted()
                       .mapRect(QRectF(engine->systemClip().boundingRect()))
                       .toAlignedRect();
    auto shows = [&exposed, &l](TCatalogObject o) { return exposed.intersects(l.rect(o)); };
    // The background and the one-pixel separator on the item's last line are always drawn, exposed
    // or not.
    p->fillRect(QRect(0, 0, option.rect.width(), Theme::CatalogItemHeight), QColor::fromRgba(Theme::White));
    p->fillRect(QRect(0, Theme::CatalogItemHeight - 1, option.rect.width(), 1), QColor::fromRgb(Theme::Band));

    // Photo: the downloaded picture kept inside its box, or the no-photo picture; nothing
    // while the download is pending.
    const QRect photo = l.rect(TCatalogObject::Photo);
    // A thumbnail is requested only in the Foto state. It is requested at the widget's pixel
    // ratio, or at the painting device's ratio when there is no widget.
    const QPixmap thumb = it.foto == TCatalogItem::Foto::Foto
        ? model->thumb(index.row(),
            option.widget ? option.widget->devicePixelRatioF() : p->device()->devicePixelRatioF())
        : QPixmap();
    if (!thumb.isNull()) {
        // The thumbnail is centred using its device-independent size: a 60-wide thumbnail in an
        // 80-wide box starts (80 - 60) / 2 = 10 from the box's left.
        const QSizeF s = thumb.deviceIndependentSize();
        const QPointF at(
            photo.x() + (photo.width() - s.width()) / 2, photo.y() + (photo.height() - s.height()) / 2);
        p->drawPixmap(at, thumb);
    } else if (it.foto == TCatalogItem::Foto::SemFoto) {
        p->drawPixmap(photo.topLeft(), m_semFoto);
    }

    p->setFont(m_titleFont);
    p->setPen(QColor::fromRgb(Theme::CatalogItemText));
    if (shows(TCatalogObject::Title))
        p->drawText(
            l.rect(TCatalogObject::Title), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, it.produto);

    p->setFont(m_captionFont);
    p->setPen(QColor::fromRgb(Theme::CatalogCaption));
    // TextDontClip lets caption and value texts run past their rectangles instead of being cut.
    const int captionFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
    auto text = [&](TCatalogObject o, const QString &s) {
        if (shows(o))
            p->drawText(l.rect(o), captionFlags, s);
    };
    text(TCatalogObject::NcmTit, QStringLiteral("NCM"));
    text(TCatalogObject::CestTit, QStringLiteral("CEST"));
    text(TCatalogObject::IcmsTit, QStringLiteral("ICMS Saída"));

    p->setFont(m_valueFont);
    p->setPen(QColor::fromRgb(Theme::Brand));
    text(TCatalogObject::Ncm, it.ncm);
    text(TCatalogObject::Cest, it.cest);
    p->setPen(QColor::fromRgb(Theme::BrandDark));
    text(TCatalogObject::Icms, it.icms);

    // The arrow is drawn whatever the exposed area is.
    p->drawPixmap(l.rect(TCatalogObject::Ok).topLeft(), m_chevron);
    // Restoring undoes the translate, the font and the pen before the next item is painted.
    p->restore();
}

/*
 * Keeps the items of one catalogue list behind a Qt list model and serves them through roles.
 * Items appended during a batch wait aside and join in one insertion when the outermost batch
 * ends. Each item keeps its photo compressed; decoded thumbnails sit in a small cache keyed by
 * item id, filled by setFoto and by prepareThumbs's worker and only read by thumb, so painting
 * never decodes. Ids only grow, so rows are found by binary search and late results for removed
 * items are dropped.
 */
#include "TCatalogModel.h"

#include "Tasks.h"
#include "Theme.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>

TCatalogModel::TCatalogModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_thumbs(zn4::catalog::kThumbCacheRows)
{
}

namespace {

qreal screenRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

} // namespace

int TCatalogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TCatalogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TCatalogItem &it = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ProdutoRole:
        return it.produto;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, NCM %2, CEST %3, ICMS Saída %4").arg(it.produto, it.ncm, it.cest, it.icms);
    case BarrasRole:
        return it.barras;
    case NcmRole:
        return it.ncm;
    case CestRole:
        return it.cest;
    case IcmsRole:
        return it.icms;
    case FotoUrlRole:
        return it.fotoUrl;
    case FotoStateRole:
        return int(it.foto);
    case ThumbRole:
        // Null unless a thumbnail is cached at the current screen ratio; reading it never starts a
        // decode.
        return thumb(index.row(), screenRatio());
    case IdRole:
        return it.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> TCatalogModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(BarrasRole, "barras");
    names.insert(ProdutoRole, "produto");
    names.insert(NcmRole, "ncm");
    names.insert(CestRole, "cest");
    names.insert(IcmsRole, "icms");
    names.insert(FotoUrlRole, "fotoUrl");
    names.insert(FotoStateRole, "fotoState");
    names.insert(ThumbRole, "thumb");
    names.insert(IdRole, "id");
    return names;
}

void TCatalogModel::beginBatch()
{
    ++m_batch;
}

void TCatalogModel::endBatch()
{
    // An end without a matching begin is ignored.
    if (m_batch == 0)
        return;
    // Inner ends only count down; with 20 rows listed and 3 pending, rows 20 to 22 are inserted in
    // one step.
    if (--m_batch > 0 || m_pending.isEmpty())
        return;
    const int first = int(m_items.size());
    beginInsertRows(QModelIndex(), first, first + int(m_pending.size()) - 1);
    m_items.append(std::move(m_pending));
    m_pending.clear();
    endInsertRows();
}

quint64 TCatalogModel::append(TCatalogItem item)
{
    // Ids are handed out even while batched, and pending items go after the listed ones, so ids
    // keep rising with row order.
    item.id = m_nextId++;
    const quint64 id = item.id;
    if (m_batch > 0) {
        m_pending.append(std::move(item));
        return id;
    }
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.append(std::move(item));
    endInsertRows();
    return id;
}

void TCatalogModel::clear()
{
    m_pending.clear();
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    m_thumbs.clear();
    // A decode still running for cleared items later finds no row for its ids, which are never
    // reused, and takeThumb drops it.
    m_decoding.clear();
    endResetModel();
}

int TCatalogModel::rowOfId(quint64 id) const
{
    // Ids grow with the row, so a binary search finds the row.
    auto it = std::lower_bound(m_items.cbegin(), m_items.cend(), id,
        [](const TCatalogItem &item, quint64 v) { return item.id < v; });
    if (it == m_items.cend() || it->id != id)
        return -1;
    return int(it - m_items.cbegin());
}

QString TCatalogModel::takeFotoUrl(int row)
{
    if (row < 0 || row >= m_items.size())
        return {};
    QString url;
    // The swap leaves the field empty, so a second call for the same row returns empty.
    std::swap(url, m_items[row].fotoUrl);
    return url;
}

void TCatalogModel::setFoto(quint64 id, const QByteArray &bytes, const QPixmap &thumb)
{
    const int row = rowOfId(id);
    if (row < 0)
        return;
    TCatalogItem &it = m_items[row];
    // A null thumbnail marks a failed fetch: the item shows the no-photo picture and any cached
    // thumbnail is dropped.
    if (thumb.isNull()) {
        it.foto = TCatalogItem::Foto::SemFoto;
        it.fotoBytes.clear();
        m_thumbs.remove(id);
    } else {
        it.foto = TCatalogItem::Foto::Foto;
        it.fotoBytes = bytes;
        if (it.fotoBytes.isEmpty()) {
            // Nothing to decode again later: the thumbnail itself is kept, losslessly.
            QBuffer buf(&it.fotoBytes);
            buf.open(QIODevice::WriteOnly);
            thumb.save(&buf, "PNG");
        }
        m_thumbs.insert(id, new QPixmap(thumb));
    }
    const QModelIndex idx = index(row);
    emit dataChanged(idx, idx, { FotoStateRole, ThumbRole });
}

QImage TCatalogModel::thumbFrom(const QImage &picture, qreal dpr)
{
    // With a box 70 wide at ratio 2 the side is 140, and a 340 × 170 picture scales to 140 × 70.
    const int lado = qRound(Theme::CatalogPhotoRect.width() * dpr);
    QImage t = picture.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    t.setDevicePixelRatio(dpr);
    return t;
}

QPixmap TCatalogModel::thumb(int row, qreal dpr) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    const TCatalogItem &it = m_items.at(row);
    if (it.foto != TCatalogItem::Foto::Foto)
        return {};
    // A thumbnail cached at another ratio counts as missing, so a change of screen ratio decodes
    // again.
    if (const QPixmap *held = m_thumbs.object(it.id); held && qFuzzyCompare(held->devicePixelRatio(), dpr))
        return *held;
    return {};
}

void TCatalogModel::prepareThumbs(int first, int last, qreal dpr)
{
    first = qMax(first, 0);
    // Rows -3..100 of 50 items clamp to 0..23: never more than the cache holds, so one request
    // cannot evict its own thumbnails.
    last = std::min({ last, int(m_items.size()) - 1, first + zn4::catalog::kThumbCacheRows - 1 });
    QList<std::pair<quint64, QByteArray>> wanted;
    for (int row = first; row <= last; ++row) {
        const TCatalogItem &it = m_items.at(row);
        if (it.foto != TCatalogItem::Foto::Foto || m_decoding.contains(it.id) || !thumb(row, dpr).isNull())
            continue;
        wanted.append({ it.id, it.fotoBytes });
        // Marked before the worker starts, so calls repeated while it runs do not queue the same
        // rows again.
        m_decoding.insert(it.id);
    }
    if (wanted.isEmpty())
        return;
    zn4::runTask(
        this,
        [wanted, dpr]() {
            QList<std::pair<quint64, QImage>> made;
            for (const auto &[id, bytes] : wanted)
                made.append({ id, thumbFrom(QImage::fromData(bytes), dpr) });
            return made;
        },
        [this, wanted](const zn4::TaskResult<QList<std::pair<quint64, QImage>>> &r) {
            for (const auto &w : wanted)
                m_decoding.remove(w.first);
            for (const auto &[id, image] : r.value)
                takeThumb(id, image);
        });
}

void TCatalogModel::takeThumb(quint64 id, const QImage &image)
{
    const int row = rowOfId(id);
    // Drops results for items no longer listed, bytes that did not decode, or items whose photo
    // state changed meanwhile.
    if (row < 0 || image.isNull() || m_items.at(row).foto != TCatalogItem::Foto::Foto)
        return;
    m_thumbs.insert(id, new QPixmap(QPixmap::fromImage(image)));
    const QModelIndex idx = index(row);
    emit dataChanged(idx, idx, { ThumbRole });
}

qint64 TCatalogModel::thumbPixelsHeld() const
{
    qint64 pixels = 0;
    for (const quint64 id : m_thumbs.keys()) {
        const QPixmap *pm = m_thumbs.object(id);
        // Widened to 64 bits before multiplying; a 140 × 140 thumbnail adds 19600.
        pixels += qint64(pm->width()) * pm->height();
    }
    return pixels;
}

QPixmap TCatalogModel::fotoPixmap(int row, const QPixmap &semFoto) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    const TCatalogItem &it = m_items.at(row);
    switch (it.foto) {
    case TCatalogItem::Foto::SemFoto:
        return semFoto;
    case TCatalogItem::Foto::Foto: {
        QPixmap pm;
        // Decodes the full kept bytes; if that fails, the cached thumbnail, possibly null, stands
        // in.
        if (pm.loadFromData(it.fotoBytes))
            return pm;
        return thumb(row, screenRatio());
    }
    case TCatalogItem::Foto::Pendente:
        break;
    }
    return {};
}

#pragma once

// Items of one catalogue list. Each item keeps the values of its painted objects (title,
// NCM, CEST, ICMS, photo, arrow) and the photo object's pending address.

#include <QAbstractListModel>
#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>

namespace zn4::catalog {
// Decoded thumbnails kept per list: about three screens of rows (a screen shows 7). The
// other photos are kept compressed and decoded again, on a worker, when their rows come
// near the screen.
inline constexpr int kThumbCacheRows = 24;
} // namespace zn4::catalog

struct TCatalogItem
{
    enum class Foto { Pendente, SemFoto, Foto };

    quint64 id = 0; // unique for the life of the model
    QString barras; // the item's text tag (and the title's text tag)
    QString produto;
    QString ncm;
    QString cest;
    QString icms;
    QString fotoUrl; // the photo object's text tag: address still to fetch
    Foto foto = Foto::Pendente;
    QByteArray fotoBytes; // the downloaded picture, compressed (decoded on demand)
};

class TCatalogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        BarrasRole = Qt::UserRole + 1,
        ProdutoRole,
        NcmRole,
        CestRole,
        IcmsRole,
        FotoUrlRole,
        FotoStateRole, // int of TCatalogItem::Foto
        ThumbRole, // QPixmap at the screen's pixel ratio, null unless a photo arrived
        IdRole,
    };

    explicit TCatalogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // While a batch is open, appended items are held back and inserted in one step when
    // it ends, so the list lays out and paints once per page.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batch > 0; }

    // Appends one item (held back while a batch is open). Returns its id.
    quint64 append(TCatalogItem item);
    // Removes every item, including those held back by an open batch.
    void clear();

    int count() const { return int(m_items.size()); }
    const TCatalogItem &item(int row) const { return m_items.at(row); }
    int rowOfId(quint64 id) const;

    // Takes the pending photo address of a row and clears it in one step, so that no
    // other photo walk fetches it again. Empty when nothing is pending.
    QString takeFotoUrl(int row);
    // Gives an item its downloaded photo (compressed bytes and the scaled thumbnail),
    // or the no-photo picture when `thumb` is null. Items no longer listed are ignored.
    void setFoto(quint64 id, const QByteArray &bytes, const QPixmap &thumb);

    // The thumbnail of a row for its photo box at pixel ratio `dpr`, when it is held decoded;
    // null otherwise. Never decodes: it is read while painting.
    QPixmap thumb(int row, qreal dpr) const;
    // Has the thumbnails of rows `first`..`last` (at most kThumbCacheRows of them) that carry
    // a photo but are not held at `dpr` decoded on a worker; each one repaints its row's photo
    // when it arrives. Only the thumbnails of rows near the screen are kept decoded (a bounded
    // cache); the others keep their compressed bytes.
    void prepareThumbs(int first, int last, qreal dpr);
    bool thumbsDecoding() const { return !m_decoding.isEmpty(); }
    int thumbsHeld() const { return int(m_thumbs.count()); }
    void releaseThumbs() { m_thumbs.clear(); } // the list is out of sight
    qint64 thumbPixelsHeld() const;

    // A picture scaled to the item's photo box at pixel ratio `dpr`.
    static QImage thumbFrom(const QImage &picture, qreal dpr);

    // The picture of a row as the detail window shows it: the photo decoded from what
    // was received, the no-photo picture, or a null pixmap while the photo is pending.
    QPixmap fotoPixmap(int row, const QPixmap &semFoto) const;

private:
    void takeThumb(quint64 id, const QImage &thumb);

    QList<TCatalogItem> m_items;
    QList<TCatalogItem> m_pending;
    int m_batch = 0;
    quint64 m_nextId = 1;
    QCache<quint64, QPixmap> m_thumbs;
    QSet<quint64> m_decoding; // ids whose thumbnail a worker is making
};

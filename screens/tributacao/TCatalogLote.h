#pragma once

// A catalogue page's results as its workers prepare them, off the UI thread: the items of a
// result table and the photos downloaded for them.

#include "TCatalogModel.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class TMemTable;

// Photos are kept at most this large (the detail window shows them 170 high).
constexpr int kCatalogFotoMax = 340;

// A page of results as the query's worker leaves it: the items ready for the list, built
// off the UI thread from the result table, and how many records that table held.
struct TCatalogLote
{
    int registros = 0;
    QList<TCatalogItem> itens;
};

// The items of a result table, in table order. `fotoBase` is the catalogue photo base when
// photos are to be fetched (each item then waits for fotoBase + barcode + ".jpg"), empty
// when every item shows the no-photo picture. Safe on any thread.
TCatalogLote Monta_Lote(const TMemTable &tabela, const QString &fotoBase);
// The address of a catalogue item's photo under the account's catalogue photo base.
QString Url_Foto_Catalogo(const QString &fotoBase, const QString &barras);

// A downloaded photo as the list keeps it: the picture re-encoded at a bounded size (the
// detail window and the list decode it again) and the thumbnail for the item's 70 x 70 box.
struct TFotoBaixada
{
    QByteArray bytes;
    QImage thumb;
};

// The photo as the list keeps it, from the picture downloaded. Safe on any thread.
TFotoBaixada preparaFoto(const QImage &original, qreal dpr);

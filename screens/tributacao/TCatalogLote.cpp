/*
 * Builds list items from a query's result table and re-encodes downloaded photos with their
 * thumbnails; neither function keeps state, so workers call them off the UI thread.
 */
#include "TCatalogLote.h"

#include "TMemTable.h"

#include <QBuffer>

QString Url_Foto_Catalogo(const QString &fotoBase, const QString &barras)
{
    // No separator is added: base "B/" and barcode "123" give "B/123.jpg".
    return fotoBase + barras + QStringLiteral(".jpg");
}

TCatalogLote Monta_Lote(const TMemTable &tabela, const QString &fotoBase)
{
    TCatalogLote lote;
    lote.registros = tabela.Active() ? tabela.RecordCount() : 0;
    lote.itens.reserve(lote.registros);
    const auto campo
        = [&tabela](int row, const char *nome) { return tabela.value(row, QLatin1String(nome)).toString(); };
    for (int i = 0; i < lote.registros; ++i) {
        TCatalogItem item;
        item.barras = campo(i, "barras");
        item.produto = campo(i, "produto");
        item.ncm = campo(i, "ncm");
        item.cest = campo(i, "cest");
        item.icms = campo(i, "icms");
        // Without a base the item is final at once and has no address for a photo walk to take.
        if (fotoBase.isEmpty()) {
            item.foto = TCatalogItem::Foto::SemFoto;
        } else {
            item.foto = TCatalogItem::Foto::Pendente;
            item.fotoUrl = Url_Foto_Catalogo(fotoBase, item.barras);
        }
        lote.itens.append(std::move(item));
    }
    return lote;
}

TFotoBaixada preparaFoto(const QImage &original, qreal dpr)
{
    TFotoBaixada f;
    if (original.isNull())
        return f;
    QImage guardada = original;
    // Only larger pictures shrink: 1000 × 500 becomes 340 × 170, while smaller ones keep their
    // size.
    if (guardada.width() > kCatalogFotoMax || guardada.height() > kCatalogFotoMax)
        guardada = guardada.scaled(
            kCatalogFotoMax, kCatalogFotoMax, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QBuffer buf(&f.bytes);
    buf.open(QIODevice::WriteOnly);
    guardada.save(&buf, guardada.hasAlphaChannel() ? "PNG" : "JPG", 90);
    // The thumbnail is scaled from the original picture, not from the shrunk copy.
    f.thumb = TCatalogModel::thumbFrom(original, dpr);
    return f;
}

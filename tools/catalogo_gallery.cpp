// Screenshots of the catalogue pages (with results and photos) and of both pages of the
// product detail window, against a scripted server with sample products.
// Usage: catalogo_gallery <output folder> [<development server base URL> <e-mail>]

#include "ScriptedServer.h"
#include "TAnimations.h"
#include "TFDM.h"
#include "TSlideStack.h"
#include "common/TPainelProduto.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TCatalogDelegate.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// One sample product as the catalogue route returns it; the four strings are copied into the JSON
// fields of the same names, and an empty cest becomes an empty string.
struct Amostra
{
    const char *produto;
    const char *ncm;
    const char *cest;
    const char *icms;
};

// Sample rows for group "A". The route sends them in this order, and each row's position becomes
// the last six digits of its barcode.
const QList<Amostra> kAcougue = {
    { "CARNE BOVINA PATINHO KG", "02013000", "", "ISENTO" },
    { "FRANGO INTEIRO CONGELADO KG", "02071200", "", "T7" },
    { "LINGUICA TOSCANA SUINA KG", "16010000", "1707700", "T12" },
    { "COSTELA BOVINA JANELA KG", "02012020", "", "ISENTO" },
    { "PICANHA BOVINA RESFRIADA KG", "02013000", "", "ISENTO" },
    { "FILE DE PEITO DE FRANGO KG", "02071400", "", "T7" },
    { "CARNE MOIDA DE PRIMEIRA KG", "02013000", "", "ISENTO" },
    { "BISTECA SUINA KG", "02031900", "", "T7" },
};
// Sample rows for group "H".
const QList<Amostra> kHorti = {
    { "BANANA NANICA KG", "08039000", "", "ISENTO" },
    { "TOMATE ITALIANO KG", "07020000", "", "ISENTO" },
    { "ALFACE CRESPA UN", "07051900", "", "ISENTO" },
    { "BATATA LAVADA KG", "07019000", "", "ISENTO" },
    { "MACA FUJI KG", "08081000", "", "ISENTO" },
    { "CEBOLA NACIONAL KG", "07031019", "", "ISENTO" },
    { "LARANJA PERA KG", "08051000", "", "ISENTO" },
    { "CENOURA KG", "07061000", "", "ISENTO" },
};
// Sample rows returned for every group other than "A" or "H".
const QList<Amostra> kPadaria = {
    { "PAO FRANCES KG", "19059090", "1706200", "T7" },
    { "PAO DE QUEIJO CONGELADO KG", "19022000", "1706700", "T12" },
    { "BOLO DE CENOURA COM CHOCOLATE UN", "19059090", "1706500", "T12" },
    { "SONHO DE CREME UN", "19059090", "1706200", "T12" },
    { "PAO DE FORMA INTEGRAL 500G", "19059010", "1706100", "T12" },
    { "BISNAGUINHA 300G", "19059090", "1706200", "T12" },
    { "BROA DE MILHO UN", "19059090", "1706200", "T12" },
    { "ROSCA DOCE COCO UN", "19059090", "1706300", "T12" },
};

// Draws a 240 by 240 picture and returns it JPEG-encoded at quality 88, so the photo route can
// answer with real image bytes. The seed picks the colour by seed % 6 and shifts the body right by
// (seed % 3) * 6 pixels. For example, seed 8 gives the third colour and a body starting at x = 52.
QByteArray fotoDe(int semente)
{
    // A simple drawn "product photo": a soft background and a rounded object.
    static const QColor cores[]
        = { QColor(0xC8, 0x4B, 0x31), QColor(0xE9, 0xB9, 0x3B), QColor(0x5B, 0x9A, 0x3C),
              QColor(0xD9, 0x7A, 0x2B), QColor(0x9C, 0x3D, 0x54), QColor(0xB5, 0x83, 0x4E) };
    QImage img(240, 240, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF1, 0xEC));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = cores[semente % 6];
    p.setPen(Qt::NoPen);
    // A translucent dark ellipse under the body acts as its shadow.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(QRectF(40, 170, 160, 30));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(40 + (semente % 3) * 6, 50, 160, 130), 60, 50);
    p.setBrush(c.lighter(135));
    p.drawEllipse(QRectF(80, 70, 50, 30));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    // The image is encoded into the QBuffer, which writes straight into bytes.
    img.save(&b, "JPG", 88);
    return bytes;
}

// Polls the condition every 20 ms while QTest::qWait pumps events, and gives up after ms
// milliseconds (8 s by default). The condition is checked once more at the end, so one that became
// true during the last wait still returns true.
bool espera(const std::function<bool()> &cond, int ms = 8000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(20);
    return cond();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The default locale is Brazilian Portuguese, so numbers and text in the screenshots use its
    // formats.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString saida = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(saida);
    // With animations off, each grab shows a widget in its final state rather than partway through
    // a transition.
    TAnimations::setEnabled(false);

    // The temporary documents folder is removed when it goes out of scope at the end of main.
    QTemporaryDir dir;
    TFDM fdm;
    // The global FDM has to point at this instance before any window is created, because the
    // windows reach the data module through it.
    FDM = &fdm;
    fdm.setDocumentsFolder(dir.path());
    fdm.setDeviceIdentifier(QStringLiteral("ZN4"));
    ScriptedServer server;
    // pointFdmAt routes FDM's requests to the scripted server; the dev-server branch below can
    // replace the addresses it sets.
    pointFdmAt(&fdm, server);
    fdm.Grava_TabConfig(
        QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QStringLiteral("loja@exemplo.com.br"));
    fdm.Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("SIM"));
    // This photo folder sits under the scripted server, with the same prefix as the photo route
    // registered below.
    fdm.setDirFoto2(server.baseUrl() + QStringLiteral("/imagens/CAT/"));
    // The development server is used only when both its URL and an e-mail are given; with a URL
    // alone, the scripted server stays in charge.
    const bool devServer = argc > 3;
    if (devServer) {
        // A running development server instead of the scripted one.
        const QUrl base(QString::fromLocal8Bit(argv[2]));
        fdm.setServidor(base.host(), base.port());
        fdm.setProbeUrl(base.toString() + QStringLiteral("/"));
        fdm.setImageBaseUrl(base.toString() + QStringLiteral("/imagens/"));
        fdm.setDirFoto2(base.toString() + QStringLiteral("/imagens/CATALOGO/"));
        fdm.Grava_TabConfig(
            QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), QString::fromLocal8Bit(argv[3]));
    }

    // The catalogue search route. The fourth path segment after the prefix picks the group, and a
    // fifth segment equal to "XYZ" gives the nothing-found answer.
    server.on(QStringLiteral("GET"), QStringLiteral("/api/trib/produtos"), [](const Request &r) {
        const QStringList seg = r.segmentsAfter(QStringLiteral("/api/trib/produtos"));
        const QString grupo = seg.value(3);
        // This answer is a plain-text body, not JSON.
        if (seg.value(4) == QLatin1String("XYZ")) {
            Reply nada;
            nada.body = "Sem Registro";
            return nada;
        }
        // Any group other than A or H falls back to kPadaria, and so does a missing segment, which
        // gives an empty string.
        const QList<Amostra> &lista = grupo == QLatin1String("A") ? kAcougue
            : grupo == QLatin1String("H")                         ? kHorti
                                                                  : kPadaria;
        QJsonArray arr;
        int i = 0;
        for (const Amostra &a : lista) {
            QJsonObject o;
            o.insert(QStringLiteral("produto"), QString::fromUtf8(a.produto));
            // The barcode is "78910", then the Unicode code of the group's first letter, then the
            // row position padded to six digits. For the first acougue row that is 78910 + 65 +
            // 000000 = 7891065000000.
            o.insert(QStringLiteral("barras"),
                QStringLiteral("78910%1%2").arg(grupo.at(0).unicode()).arg(i++, 6, 10, QLatin1Char('0')));
            o.insert(QStringLiteral("ncm"), QString::fromUtf8(a.ncm));
            o.insert(QStringLiteral("cest"), QString::fromUtf8(a.cest));
            o.insert(QStringLiteral("icms"), QString::fromUtf8(a.icms));
            arr.append(o);
        }
        Reply rep;
        rep.body = QJsonDocument(arr).toJson(QJsonDocument::Compact);
        rep.contentType = "application/json";
        return rep;
    });
    // Serves photos under this prefix; the file name is the last path segment.
    server.on(QStringLiteral("GET"), QStringLiteral("/imagens/CAT/"), [](const Request &r) {
        const QString nome = r.segments.value(r.segments.size() - 1);
        Reply rep;
        if (nome.endsWith(QLatin1String("03.jpg"))) { // one product without a photo
            rep.status = 404;
            return rep;
        }
        // The seed is the name's hash modulo 97, so the same name gets the same picture during a
        // run.
        rep.body = fotoDe(int(qHash(nome) % 97));
        rep.contentType = "image/jpeg";
        return rep;
    });
    // The detail route answers with the same bakery product whatever is asked. Only the barcode
    // changes: it is the fourth segment after the prefix, minus its first character.
    server.on(QStringLiteral("GET"), QStringLiteral("/api/trib/v1/produto"), [](const Request &r) {
        const QStringList seg = r.segmentsAfter(QStringLiteral("/api/trib/v1/produto"));
        QJsonObject o;
        o.insert(QStringLiteral("nota"), QStringLiteral("Cupom Fiscal (SAT/NFCe) - Consumidor Final"));
        o.insert(QStringLiteral("produto"), QStringLiteral("PAO DE QUEIJO CONGELADO KG"));
        o.insert(QStringLiteral("barras"), seg.value(3).mid(1));
        o.insert(QStringLiteral("ncm"), QStringLiteral("19022000"));
        o.insert(QStringLiteral("cest"), QStringLiteral("1706700"));
        o.insert(QStringLiteral("icms"), QStringLiteral("T12"));
        // aliq_icms is sent as a number, while the other rates are strings in Brazilian decimal
        // notation.
        o.insert(QStringLiteral("aliq_icms"), 12);
        o.insert(QStringLiteral("cst"), QStringLiteral("000"));
        o.insert(QStringLiteral("reducao"), QStringLiteral("0"));
        o.insert(QStringLiteral("cfop_nota"), QStringLiteral("5102"));
        o.insert(QStringLiteral("aliq_icms_nota"), QStringLiteral("12"));
        o.insert(QStringLiteral("cst_nota"), QStringLiteral("000"));
        o.insert(QStringLiteral("reducao_nota"), QStringLiteral("0"));
        o.insert(QStringLiteral("aliq_pis"), QStringLiteral("1,65"));
        o.insert(QStringLiteral("aliq_cofins"), QStringLiteral("7,60"));
        o.insert(QStringLiteral("cst_sai"), QStringLiteral("01"));
        o.insert(QStringLiteral("cst_ent"), QStringLiteral("50"));
        o.insert(QStringLiteral("nat_rec"), QString());
        o.insert(QStringLiteral("desc_pis_cof"), QStringLiteral("Tributação normal de PIS e COFINS"));
        Reply rep;
        // The single product is sent wrapped in a one-element array.
        rep.body = QJsonDocument(QJsonArray { o }).toJson(QJsonDocument::Compact);
        rep.contentType = "application/json";
        return rep;
    });

    auto *janela = new TFrm_tributacao;
    Frm_tributacao = janela;
    janela->show();
    // Exits with code 1 when the window is never exposed, for example when there is no display.
    if (!QTest::qWaitForWindowExposed(janela))
        return 1;

    // For each catalogue page, indice is both the tab index and the index into entradas; indice
    // minus one indexes buscasDev.
    const struct
    {
        TCatalogKind kind;
        int indice;
        const char *busca;
        const char *nome;
    } paginas[] = { { TCatalogKind::Acougue, 1, "carne", "acougue" },
        { TCatalogKind::Horti, 2, "fruta", "horti" }, { TCatalogKind::Padaria, 3, "pão", "padaria" } };
    // The searches used against the development server, in the same order as paginas.
    const char *buscasDev[] = { "carne", "a", "pao" };
    TCatalogPage *padaria = nullptr;
    for (const auto &pg : paginas) {
        // Index 0 is blank so the entries line up with the tab indices. For example, horti has
        // index 2, which gives Lyt_menu_horti.
        const char *entradas[] = { "", "Lyt_menu_acougue", "Lyt_menu_horti", "Lyt_menu_padaria" };
        // Clicks the menu entry when the window has one; otherwise it switches the tab control
        // straight to that index.
        if (QWidget *entrada = janela->findChild<QWidget *>(QLatin1String(entradas[pg.indice])))
            QTest::mouseClick(entrada, Qt::LeftButton);
        else
            janela->tabControl()->setCurrentIndex(pg.indice, false);
        // The page is found by its kind; if several match, the last one wins.
        TCatalogPage *page = nullptr;
        for (TCatalogPage *p : janela->findChildren<TCatalogPage *>())
            if (p->kind() == pg.kind)
                page = p;
        QTest::qWait(50);
        // This picture shows the page before any search.
        janela->grab().save(saida + QStringLiteral("/catalogo_%1_inicio.png").arg(QLatin1String(pg.nome)));
        page->findChild<QLineEdit *>(page->names().searchEdit)
            ->setText(QString::fromUtf8(devServer ? buscasDev[pg.indice - 1] : pg.busca));
        page->Sbt_buscarClick();
        // Waits until the list has at least one item and no item's photo is still Pendente, so the
        // picture shows the photos in their settled state.
        espera([page] {
            if (page->model()->count() == 0)
                return false;
            for (int i = 0; i < page->model()->count(); ++i)
                if (page->model()->item(i).foto == TCatalogItem::Foto::Pendente)
                    return false;
            return true;
        });
        QTest::qWait(50);
        janela->grab().save(saida + QStringLiteral("/catalogo_%1.png").arg(QLatin1String(pg.nome)));
        // After the loop this holds the page of the last entry in paginas, which is the bakery
        // page.
        padaria = page;
    }

    // Nothing found.
    {
        // Starts from the first page as a fallback, then prefers the acougue page.
        TCatalogPage *page = janela->findChildren<TCatalogPage *>().value(0);
        for (TCatalogPage *p : janela->findChildren<TCatalogPage *>())
            if (p->kind() == TCatalogKind::Acougue)
                page = p;
        if (QWidget *entrada = janela->findChild<QWidget *>(QStringLiteral("Lyt_menu_acougue")))
            QTest::mouseClick(entrada, Qt::LeftButton);
        page->findChild<QLineEdit *>(page->names().searchEdit)->setText(QStringLiteral("xyz"));
        page->Sbt_buscarClick();
        // Waits until the list view's tag string is empty and the model holds no items.
        espera([page] { return page->listView()->tagString().isEmpty() && page->model()->count() == 0; });
        QTest::qWait(50);
        janela->grab().save(saida + QStringLiteral("/catalogo_nada.png"));
        // Goes back to the bakery page so its list is on screen for the click below.
        if (QWidget *entrada = janela->findChild<QWidget *>(QStringLiteral("Lyt_menu_padaria")))
            QTest::mouseClick(entrada, Qt::LeftButton);
    }

    // Detail window for the second bakery item.
    TCatalogListView *list = padaria->listView();
    // Clicks the centre of the Ok object in row 1, which is the second bakery item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->objectCentre(1, int(TCatalogObject::Ok)));
    // Waits until the detail window is visible and its ICMS rate label has text, which means the
    // detail answer has been shown.
    espera([] {
        return Frm_produtos && Frm_produtos->isVisible()
            && Frm_produtos->painelProduto()->Lbl_aliq_icms->text().size() > 0;
    });
    QTest::qWait(100);
    // The first page of the detail window.
    Frm_produtos->grab().save(saida + QStringLiteral("/produto_pagina0.png"));
    Frm_produtos->Img_notaClick(); // "SAT / NFCe"
    QTest::qWait(100);
    // The page reached through the invoice button.
    Frm_produtos->grab().save(saida + QStringLiteral("/produto_pagina1.png"));
    // Both windows are closed before returning; the short wait lets their close events run.
    Frm_produtos->close();
    janela->close();
    QTest::qWait(50);
    return 0;
}

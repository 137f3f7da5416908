// Memory over a full working run against the development server, in one process:
// sign in (login check, account query, as the start screen does them), the consultation
// window with photos on, 1,000 barcode lookups (each with its product photo), 10 catalogue
// pages with their photos (the three catalogues in turn, each scrolled to its end), then
// the window closed. Resident memory and the heap in use are sampled after 10, 100, 500 and
// 1,000 lookups and at each later stage; the pictures still held by the catalogue lists are
// counted against the rows that can be seen. For each catalogue page, the UI thread's CPU
// time from the listed page to its last photo in place (the photos' arrival) is taken.
// Usage: bench_session <zn4-devserver> <barcodes file> [lookups]

#include "BenchUtil.h"
#include "DevServer.h"
#include "Tasks.h"

#include "TAnimations.h"
#include "TFDM.h"
#include "TPrograma.h"
#include "TSlideStack.h"
#include "common/TPropaganda.h"
#include "tributacao/TCatalogListView.h"
#include "tributacao/TCatalogModel.h"
#include "tributacao/TCatalogPage.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>
#include <malloc.h>

// Under valgrind --tool=callgrind --collect-atstart=no, only the photos' arrival (the timed
// stretch of each catalogue page) is counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

using namespace zn4bench;

namespace {

double heapKb()
{
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd) / 1024.0;
}

// Runs the event loop until `done` holds and no background task is left.
bool settle(const std::function<bool()> &done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done() && zn4::runningTasks() == 0) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (done() && zn4::runningTasks() == 0)
                return true;
        }
    }
    return false;
}

// Objects under a window, by class name.
QMap<QString, int> census(QObject *root)
{
    QMap<QString, int> n;
    for (QObject *o : root->findChildren<QObject *>())
        ++n[QString::fromLatin1(o->metaObject()->className())];
    return n;
}

int total(const QMap<QString, int> &m)
{
    int t = 0;
    for (int v : m)
        t += v;
    return t;
}

void sample(const char *stage)
{
    std::printf("# %-28s rss %7ld KiB   heap in use %9.0f KiB\n", stage, rssKb(), heapKb());
}

} // namespace

int main(int argc, char **argv)
{
    TPrograma::Prepara_Processo(); // as main does
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    {
        QApplication app(argc, argv);
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s <zn4-devserver> <barcodes file>\n", argv[0]);
            return 2;
        }
        TAnimations::setEnabled(false);
        // No blinking text cursor: its repaints every half second are no part of any stage.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        QFile lista(QString::fromLocal8Bit(argv[2]));
        QStringList codigos;
        if (lista.open(QIODevice::ReadOnly))
            for (const QByteArray &l : lista.readAll().split('\n'))
                if (!l.trimmed().isEmpty())
                    codigos.append(QString::fromLatin1(l.trimmed()));
        if (codigos.isEmpty())
            codigos.append(QStringLiteral("7900050003538"));

        DevServer server(QString::fromLocal8Bit(argv[1]));
        if (!server.port())
            return 1;
        QTemporaryDir docs;
        auto *fdm = server.newDataModule(docs.path());
        FDM = fdm; // the consultation window reaches it through the global

        // ---- Sign in ----
        const QString email = QStringLiteral("demo@zn4.com.br");
        const auto login = fdm->Weblogin({ email, QStringLiteral("zn4demo") });
        if (!login || *login != QLatin1String("ACESSO LIBERADO")) {
            std::fprintf(stderr, "login refused: %s\n", login ? qPrintable(*login) : "(probe)");
            return 1;
        }
        fdm->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), QStringLiteral("TEXTO"), email);
        fdm->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), QStringLiteral("SIM"));
        auto usuario = fdm->WebConsultaUsuario();
        if (!usuario || usuario->IsEmpty())
            return 1;
        usuario->First();
        // The image store of the development server stands in for the configured one.
        auto local = [&](QString url) {
            const int i = url.indexOf(QStringLiteral("/imagens/"));
            return i < 0 ? url : server.baseUrl() + url.mid(i);
        };
        fdm->setDirFoto1(local(usuario->FieldByName(QStringLiteral("foto1")).toString()));
        fdm->setDirFoto2(local(usuario->FieldByName(QStringLiteral("foto2")).toString()));
        std::printf("# photo folders: %s | %s\n", qPrintable(fdm->dirFoto1()), qPrintable(fdm->dirFoto2()));
        sample("signed in");

        auto *janela = new TFrm_tributacao;
        QPointer<TFrm_tributacao> guard(janela);
        janela->show();
        settle([] { return true; });
        if (!janela->photosEnabled()) {
            std::fprintf(stderr, "photos are off for the demo account\n");
            return 1;
        }
        auto *edit = janela->findChild<QLineEdit *>(QStringLiteral("Edt_pro_buscar"));
        auto *botao = janela->findChild<QWidget *>(QStringLiteral("Sbt_pro_buscar"));
        auto *rotulo = janela->findChild<QWidget *>(QStringLiteral("Lbl_barras"));

        // ---- The lookups ----
        const int lookups = argc > 3 ? std::max(100, std::atoi(argv[3])) : 1000;
        double rssFirst = 0, heapFirst = 0, rss10 = 0, heap10 = 0, rss100 = 0, heap100 = 0, rss500 = 0,
               heap500 = 0;
        QMap<QString, int> objetos10, objetos100;
        int found = 0;
        for (int i = 0; i < lookups; ++i) {
            const QString b = codigos.at(i % codigos.size());
            edit->setText(b);
            janela->Sbt_pro_buscarClick();
            if (!settle([&] { return botao->property("TagString").toString() != QLatin1String("S"); }))
                std::fprintf(stderr, "lookup %d did not finish\n", i + 1);
            found += rotulo->property("text").toString() == b;
            if (i == 0) {
                rssFirst = double(rssKb());
                heapFirst = heapKb();
                sample("after the first lookup");
            } else if (i == 9) {
                rss10 = double(rssKb());
                heap10 = heapKb();
                objetos10 = census(janela);
                sample("after 10 lookups");
            } else if (i == 99) {
                rss100 = double(rssKb());
                heap100 = heapKb();
                objetos100 = census(janela);
                sample("after 100 lookups");
            } else if (i == 499) {
                rss500 = double(rssKb());
                heap500 = heapKb();
                sample("after 500 lookups");
            }
        }
        sample("after the last lookup");
        const QMap<QString, int> objetosFim = census(janela);
        for (auto it = objetosFim.cbegin(); it != objetosFim.cend(); ++it)
            if (it.value() != objetos100.value(it.key()))
                std::printf("# objects of class %s in the window: %d after 100 lookups, %d after the last\n",
                    qPrintable(it.key()), objetos100.value(it.key()), it.value());
        const double rssLast = double(rssKb());
        const double heapLast = heapKb();

        // ---- 10 catalogue pages with photos ----
        // The last lookup's advertisement still covers the window: the user closes it before
        // browsing the catalogues (left open, every photo box repainted would repaint the
        // advertisement's card above it as well).
        for (TPropaganda *anuncio : janela->findChildren<TPropaganda *>())
            if (anuncio->isVisible())
                anuncio->Img_propaganda_cancelarClick();
        QList<TCatalogPage *> paginas = janela->findChildren<TCatalogPage *>();
        std::sort(paginas.begin(), paginas.end(),
            [](TCatalogPage *a, TCatalogPage *b) { return int(a->kind()) < int(b->kind()); });
        int carregadas = 0;
        int fotos = 0;
        QList<double> chegadaFotos; // UI-thread CPU ms per 20 photos arriving, one figure per page
        // Waits for the page listed, then times the UI thread until its photos are in place:
        // the thread sleeps until an event comes (a 20 ms timer keeps the checks going).
        // `mostra` brings the page's rows into view once listed (a page loaded by scrolling
        // to the end comes in below what is shown: the user scrolls on to it).
        auto esperaFotos = [&](TCatalogPage *p, const std::function<bool()> &listada,
                               const std::function<void()> &mostra) {
            QTimer tique;
            tique.start(20);
            auto ate = [](const std::function<bool()> &done, int ms) {
                QDeadlineTimer deadline(ms);
                while (!done() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                return done();
            };
            ate([&] { return listada() && p->listView()->tagString() != QLatin1String("S"); }, 15000);
            mostra();
            // The listed page's own paint is not the photos': the list lays its new rows out
            // from a zero timer and repaints from the update that follows, two turns of the
            // event loop after the rows came.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            int pendentes = 0;
            for (int r = 0; r < p->model()->count(); ++r)
                pendentes += p->model()->item(r).foto == TCatalogItem::Foto::Pendente;
            const double c0 = threadCpuMs();
            CALLGRIND_TOGGLE_COLLECT;
            const bool ok = ate(
                [p] {
                    for (int r = 0; r < p->model()->count(); ++r)
                        if (p->model()->item(r).foto == TCatalogItem::Foto::Pendente)
                            return false;
                    return true;
                },
                60000);
            CALLGRIND_TOGGLE_COLLECT;
            if (ok && pendentes >= 5)
                chegadaFotos.append((threadCpuMs() - c0) * 20.0 / pendentes);
            return ok;
        };
        for (int k = 0; k < paginas.size() && carregadas < 10; ++k) {
            TCatalogPage *p = paginas.at(k);
            janela->tabControl()->setCurrentIndex(1 + int(p->kind()), false);
            auto pronto = [p] {
                if (p->listView()->tagString() == QLatin1String("S"))
                    return false;
                for (int r = 0; r < p->model()->count(); ++r)
                    if (p->model()->item(r).foto == TCatalogItem::Foto::Pendente)
                        return false;
                return true;
            };
            p->Listar(1, QString(), true);
            if (!esperaFotos(
                    p, [] { return true; }, [] {})
                || !settle(pronto, 60000))
                std::fprintf(stderr, "catalogue page 1 did not finish\n");
            ++carregadas;
            // Further pages come as the user scrolls to the end of what is listed; the list
            // asks for the next page by itself.
            while (carregadas < 10 && p->listView()->tag() > 0) {
                const int antes = p->model()->count();
                p->listView()->scrollToBottom();
                esperaFotos(
                    p, [&] { return p->model()->count() > antes; },
                    [&] {
                        if (p->model()->count() > antes)
                            p->listView()->scrollTo(
                                p->model()->index(antes), QAbstractItemView::PositionAtTop);
                    });
                settle([&] { return pronto() && p->model()->count() > antes; }, 5000);
                if (p->model()->count() == antes) {
                    std::fprintf(stderr, "scrolling to the end loaded no page\n");
                    break;
                }
                ++carregadas;
            }
        }
        // Pictures held: decoded thumbnails (the lists' bounded caches) and, separately, the
        // rows that keep their photo's compressed bytes (for the detail window and for decoding
        // the thumbnail again when the row comes back into view).
        int guardadas = 0, visiveis = 0, linhas = 0, comprimidas = 0, limite = 0;
        qint64 bytes = 0, pixels = 0;
        for (TCatalogPage *p : paginas) {
            const QRect area = p->listView()->viewport()->rect();
            guardadas += p->model()->thumbsHeld();
            pixels += p->model()->thumbPixelsHeld();
            if (p->isVisible())
                limite += zn4::catalog::kThumbCacheRows;
            for (int r = 0; r < p->model()->count(); ++r) {
                const TCatalogItem &it = p->model()->item(r);
                ++linhas;
                fotos += it.foto == TCatalogItem::Foto::Foto;
                if (!it.fotoBytes.isEmpty()) {
                    ++comprimidas;
                    bytes += it.fotoBytes.size();
                }
                if (p->isVisible() && p->listView()->visualRect(p->model()->index(r)).intersects(area))
                    ++visiveis;
            }
        }
        sample("after 10 catalogue pages");
        const double rssCat = double(rssKb());
        const double heapCat = heapKb();

        // ---- Close ----
        janela->close();
        settle([&] { return guard.isNull(); });
        delete guard.data();
        settle([] { return true; }, 300);
        sample("after the window closed");
        const double rssEnd = double(rssKb());
        const double heapEnd = heapKb();
        // What the allocator keeps after the frees, as opposed to memory still in use.
        malloc_trim(0);
        sample("same, after malloc_trim");
        const double rssTrim = double(rssKb());

        result("session_lookups_found", found);
        result("session_lookups", lookups);
        result("session_objects_10", total(objetos10));
        result("session_objects_100", total(objetos100));
        result("session_objects_last", total(objetosFim));
        result("session_photos20_ui_cpu_ms", median(chegadaFotos));
        result("session_photos20_ui_cpu_max_ms", quantile(chegadaFotos, 1.0));
        result("session_catalogue_pages", carregadas);
        result("session_catalogue_rows", linhas);
        result("session_catalogue_photos", fotos);
        result("session_rss_first_kb", rssFirst);
        result("session_rss_10_kb", rss10);
        result("session_rss_100_kb", rss100);
        result("session_rss_500_kb", rss500);
        result("session_rss_last_kb", rssLast);
        result("session_rss_last_vs_100", rssLast / rss100);
        result("session_rss_catalogue_kb", rssCat);
        result("session_rss_end_kb", rssEnd);
        result("session_rss_end_ratio", rssEnd / rssFirst);
        result("session_rss_trimmed_kb", rssTrim);
        result("session_rss_trimmed_ratio", rssTrim / rssFirst);
        result("session_rss_per_lookup_kb", (rssLast - rss100) / double(lookups - 100));
        result("session_heap_first_kb", heapFirst);
        result("session_heap_10_kb", heap10);
        result("session_heap_100_kb", heap100);
        result("session_heap_500_kb", heap500);
        result("session_heap_last_kb", heapLast);
        result("session_heap_last_vs_100", heapLast / heap100);
        result("session_heap_catalogue_kb", heapCat);
        result("session_heap_end_kb", heapEnd);
        result("session_heap_end_ratio", heapEnd / heapFirst);
        result("session_heap_per_lookup_kb", (heapLast - heap100) / double(lookups - 100));
        result("session_images_held", guardadas);
        result("session_images_on_screen", visiveis);
        result("session_images_cache_bound", limite);
        result("session_images_compressed", comprimidas);
        result("session_image_bytes_held_kb", double(bytes) / 1024.0);
        result("session_thumb_pixels_held_k", double(pixels) / 1000.0);
        result("session_peak_rss_kb", double(peakRssKb()));
        zn4::waitForTasks();
        delete fdm;
    }
    curl_global_cleanup();
    return rc;
}

// Gallery of the UI toolkit: hosts each widget on a 400 x 670 window.
//
//   zn4-gallery                      interactive window
//   zn4-gallery --shot SCENE FILE    picture of one scene, animations at rest
//   zn4-gallery --shot SCENE FILE --at MS   the same, MS milliseconds into its animations
//   zn4-gallery --list               names of the scenes
//   zn4-gallery --bench [N]          UI-thread cost of TFancyDialog::Show and TLoading::Show

#include "TActionSheet.h"
#include "TAnimations.h"
#include "TArc.h"
#include "TCustomCombobox.h"
#include "TFancyDialog.h"
#include "TImage.h"
#include "TLabel.h"
#include "TLoading.h"
#include "TRectangle.h"
#include "TSlideStack.h"
#include "Theme.h"
#include "tUrlOpen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Owns the gallery window, and every widget it builds is parented under that window. The four
// pointers are non-owning handles set once in the constructor, and showDialog, showLoading, bench
// and main reach the widgets through them.
struct Gallery
{
    // A by-value member: destroying a Gallery destroys the window and every child widget made
    // here.
    QWidget window;
    TSlideStack *stack = nullptr;
    TFancyDialog *fancy = nullptr;
    TActionSheet *sheet = nullptr;
    TCustomCombobox *chooser = nullptr;

    Gallery()
    {
        window.setWindowTitle(QStringLiteral("ZN4 Tributação — widgets"));
        window.resize(400, 670);
        auto *band = new TRectangle(&window);
        band->setFillColor(QColor::fromRgba(Theme::Brand));
        band->setGeometry(0, 0, 400, 56);
        auto *title = new TLabel(QStringLiteral("Galeria de componentes"), band);
        title->setFont(Theme::font(18, true));
        title->setTextColor(QColor::fromRgba(Theme::White));
        title->setAlignment(Qt::AlignCenter);
        title->setGeometry(band->rect());

        // The band takes the top 56 pixels, and the stack takes the other 614, so 56 + 614 fills
        // the 670-high window.
        stack = new TSlideStack(&window);
        stack->setGeometry(0, 56, 400, 614);
        // Each page is a TRectangle of one fill colour, built with hit testing off, and holds a
        // layout of ordinary widgets.
        auto page = [](QColor c) {
            auto *r = new TRectangle;
            r->setFillColor(c);
            r->setHitTest(false);
            return r;
        };
        auto *p0 = page(QColor::fromRgba(Theme::Band));
        auto *col = new QVBoxLayout(p0);
        col->setContentsMargins(20, 20, 20, 20);
        auto *edit = new QLineEdit;
        edit->setPlaceholderText(QStringLiteral("Código de barras"));
        col->addWidget(edit);
        // Each button label is paired with its action. The dialog actions pass the same scene
        // names that main accepts for --shot, so a button and a shot show the same dialog.
        const QList<QPair<QString, std::function<void()>>> actions = {
            { QStringLiteral("Sucesso"), [this] { showDialog(QStringLiteral("dialog-success")); } },
            { QStringLiteral("Erro"), [this] { showDialog(QStringLiteral("dialog-error")); } },
            { QStringLiteral("Aviso"), [this] { showDialog(QStringLiteral("dialog-warning")); } },
            { QStringLiteral("Informação"), [this] { showDialog(QStringLiteral("dialog-info")); } },
            { QStringLiteral("Confirmação"), [this] { showDialog(QStringLiteral("dialog-question")); } },
            { QStringLiteral("Mensagem longa"), [this] { showDialog(QStringLiteral("dialog-long")); } },
            { QStringLiteral("Carregando (2 s)"), [this] { showLoading(true); } },
            { QStringLiteral("Menu de opções"), [this] { sheet->ShowMenu(); } },
            { QStringLiteral("Lista de escolha"), [this] { chooser->ShowMenu(); } },
            { QStringLiteral("Próxima página"), [this] { stack->setCurrentIndex(1); } },
            { QStringLiteral("Abrir site"),
                [] { tUrlOpen::Open(QStringLiteral("https://www.example.com/")); } },
        };
        for (const auto &a : actions) {
            auto *b = new QPushButton(a.first);
            // Using the button as context ends the connection when the button is destroyed; the
            // callback is copied into the connection, so the local list may go out of scope.
            QObject::connect(b, &QPushButton::clicked, b, a.second);
            col->addWidget(b);
        }
        // The stretch takes the spare height, so the buttons stay packed under the text field.
        col->addStretch(1);
        stack->addPage(p0);

        auto *p1 = page(QColor::fromRgba(Theme::White));
        auto *col1 = new QVBoxLayout(p1);
        auto *img = new TImage;
        // The %1 and %2 placeholders are filled with the theme colours as CSS strings before the
        // markup is encoded as UTF-8 for loadSvg.
        img->loadSvg(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                                    "<rect x='10' y='10' width='80' height='80' rx='12' fill='%1'/>"
                                    "<circle cx='50' cy='50' r='22' fill='%2'/></svg>")
                         .arg(Theme::css(Theme::Brand), Theme::css(Theme::Band))
                         .toUtf8());
        img->setMinimumHeight(160);
        col1->addWidget(img);
        auto *arc = new TArc;
        arc->setMinimumHeight(120);
        arc->setStrokeColor(QColor::fromRgba(Theme::BrandDark));
        arc->setStrokeWidth(6);
        arc->setStartAngle(-90);
        arc->setEndAngle(250);
        col1->addWidget(arc);
        auto *back = new QPushButton(QStringLiteral("Voltar"));
        QObject::connect(back, &QPushButton::clicked, back, [this] { stack->setCurrentIndex(0); });
        col1->addWidget(back);
        col1->addStretch(1);
        stack->addPage(p1);

        // A single dialog object is made here, and every showDialog call and every bench run
        // reuses it.
        fancy = new TFancyDialog(&window);

        sheet = new TActionSheet(&window);
        sheet->setTitleFontSize(13);
        sheet->setTitleMenuText(QStringLiteral("Tipo de Nota"));
        sheet->setTitleFontColor(QColor::fromRgba(Theme::Value));
        sheet->setCancelFontColor(QColor::fromRgba(Theme::MenuCancel));
        sheet->setBackgroundOpacity(0.4);
        const QStringList opts
            = { QStringLiteral("Inf. Adicionais"), QStringLiteral("Saída"), QStringLiteral("Entrada") };
        // Each option is added with an empty code and the same callback, which only closes the
        // sheet.
        for (const QString &o : opts)
            sheet->AddItem(
                QString(), o, [this](QObject *) { sheet->HideMenu(); }, QColor::fromRgba(Theme::Brand), 17);

        chooser = new TCustomCombobox(&window);
        chooser->setItemBackgroundColor(QColor::fromRgba(Theme::ChooserItem));
        chooser->setItemFontSize(14);
        chooser->setItemFontColor(QColor::fromRgba(Theme::BrandDark));
        chooser->setTitleMenuText(QStringLiteral("Finalidade da Saída"));
        chooser->setSubTitleMenuText(QStringLiteral("Escolha a operação da nota"));
        chooser->setTitleFontSize(17);
        chooser->setTitleFontColor(QColor::fromRgba(Theme::BrandDark));
        // One click handler serves every item, and it only closes the chooser.
        chooser->setOnClick([this](QObject *) { chooser->HideMenu(); });
        const QStringList purposes = {
            QStringLiteral("Venda de mercadoria adquirida de terceiros"),
            QStringLiteral("Venda de produção do estabelecimento"),
            QStringLiteral("Devolução de compra para comercialização"),
            QStringLiteral("Transferência de mercadoria adquirida de terceiros para outro estabelecimento da "
                           "mesma empresa"),
            QStringLiteral("Remessa em bonificação, doação ou brinde"),
            QStringLiteral("Remessa para conserto"),
            QStringLiteral("Venda para entrega futura"),
            QStringLiteral("Outra saída não especificada"),
        };
        // The codes count up with post-increment, so the eight purposes get "5102" to "5109" in
        // list order.
        int code = 5102;
        for (const QString &p : purposes)
            chooser->AddItem(QString::number(code++), p);
    }

    // Maps a scene name to one fancy->Show call, and a name it does not know shows nothing. The
    // question scene passes three button texts with an empty middle one. The long scene's last
    // sentence states that it does not fit the box and ends in an ellipsis.
    void showDialog(const QString &scene)
    {
        if (scene == QLatin1String("dialog-success"))
            fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"),
                QStringLiteral("Usuário gravado com sucesso."));
        else if (scene == QLatin1String("dialog-error"))
            fancy->Show(TIconDialog::Error, QStringLiteral("Erro Consulta Produtos"),
                QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet."));
        else if (scene == QLatin1String("dialog-warning"))
            fancy->Show(TIconDialog::Warning, QStringLiteral("Atenção"),
                QStringLiteral("Informe o código de barras."));
        else if (scene == QLatin1String("dialog-info"))
            fancy->Show(TIconDialog::Info, QStringLiteral("Informação"),
                QStringLiteral("Há uma nova versão do programa disponível."));
        else if (scene == QLatin1String("dialog-question"))
            fancy->Show(TIconDialog::Question, QStringLiteral("Confirmação"),
                QStringLiteral("Deseja desconectar este usuário?"), QStringLiteral("Sim"), {},
                QStringLiteral("Não"));
        else if (scene == QLatin1String("dialog-long"))
            fancy->Show(TIconDialog::Error, QStringLiteral("Erro"),
                QStringLiteral("ERRO: a consulta não pôde ser concluída porque o servidor devolveu uma "
                               "resposta que não corresponde ao formato esperado. Tente novamente em "
                               "alguns minutos; se o problema continuar, entre em contato com o suporte "
                               "informando o código de barras consultado e o horário da consulta. "
                               "Esta linha a mais não cabe na caixa e termina em reticências."));
    }

    // Buttons pass true, so the overlay hides itself after 2000 ms. The --shot path passes false,
    // so the overlay stays up for the picture. The timer is tied to the window, so it is dropped
    // if the window goes first.
    void showLoading(bool timed)
    {
        TLoading::Show(&window, QStringLiteral("Consultando Produtos"));
        if (timed)
            QTimer::singleShot(2000, &window, [] { TLoading::Hide(); });
    }
};

// Builds a fresh gallery and times four cases of n runs each: the two Show calls alone, then each
// again with a synchronous repaint. It prints the median and 95th percentile in milliseconds and
// returns 0.
int bench(int n)
{
    Gallery g;
    g.window.show();
    // Lets the window's first show be handled before any timing starts.
    QCoreApplication::processEvents();
    // Only show() is inside the timed span; reset and the event processing that follows fall
    // between runs. With n = 200, the sorted list gives the median at index 100 and p95 at index
    // int(190.0) = 190.
    auto measure = [n](const std::function<void()> &show, const std::function<void()> &reset) {
        QList<qint64> ns;
        for (int i = 0; i < n; ++i) {
            QElapsedTimer t;
            t.start();
            show();
            ns.append(t.nsecsElapsed());
            reset();
            QCoreApplication::processEvents();
        }
        std::sort(ns.begin(), ns.end());
        // Nanoseconds are divided by 1e6 to give milliseconds.
        return QPair<double, double>(ns.at(ns.size() / 2) / 1e6, ns.at(int(ns.size() * 0.95)) / 1e6);
    };
    const auto fancy = measure(
        [&] {
            g.fancy->Show(TIconDialog::Error, QStringLiteral("Erro"),
                QStringLiteral("Erro (API). Servidor não respondendo."));
        },
        [&] {
            // The window's child TRectangle named RectBtn1, if one exists, gets its clicked signal
            // emitted; if none is found, nothing is emitted. Animations are then switched off and
            // on again before the next run.
            if (auto *b = g.window.findChild<TRectangle *>(QStringLiteral("RectBtn1")))
                emit b->clicked();
            TAnimations::setEnabled(false);
            TAnimations::setEnabled(true);
        });
    const auto loading = measure(
        [&] { TLoading::Show(&g.window, QStringLiteral("Consultando Produtos")); }, [] { TLoading::Hide(); });
    // The call and the first frame it causes, painted at once.
    const auto fancyPaint = measure(
        [&] {
            g.fancy->Show(TIconDialog::Error, QStringLiteral("Erro"),
                QStringLiteral("Erro (API). Servidor não respondendo."));
            // repaint() paints at once, unlike update(), which only queues a paint, so the frame
            // falls inside the timed span.
            g.window.repaint();
        },
        [&] {
            if (auto *b = g.window.findChild<TRectangle *>(QStringLiteral("RectBtn1")))
                emit b->clicked();
            TAnimations::setEnabled(false);
            TAnimations::setEnabled(true);
        });
    const auto loadingPaint = measure(
        [&] {
            TLoading::Show(&g.window, QStringLiteral("Consultando Produtos"));
            g.window.repaint();
        },
        [] { TLoading::Hide(); });
    std::printf("TFancyDialog.Show: median %.3f ms, p95 %.3f ms; with its first frame: median %.3f ms, p95 "
                "%.3f ms (%d runs)\n",
        fancy.first, fancy.second, fancyPaint.first, fancyPaint.second, n);
    std::printf("TLoading.Show:     median %.3f ms, p95 %.3f ms; with its first frame: median %.3f ms, p95 "
                "%.3f ms (%d runs)\n",
        loading.first, loading.second, loadingPaint.first, loadingPaint.second, n);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication must exist before any widget is created.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only --list reads this list; --shot does not check its scene name against it.
    const QStringList scenes = { QStringLiteral("home"), QStringLiteral("dialog-success"),
        QStringLiteral("dialog-error"), QStringLiteral("dialog-warning"), QStringLiteral("dialog-info"),
        QStringLiteral("dialog-question"), QStringLiteral("dialog-long"), QStringLiteral("loading"),
        QStringLiteral("sheet"), QStringLiteral("chooser"), QStringLiteral("page2") };
    // Listing exits before any window is built.
    if (args.contains(QStringLiteral("--list"))) {
        for (const QString &s : scenes)
            std::printf("%s\n", qPrintable(s));
        return 0;
    }
    // --bench is tested before --shot, so it wins when both are given. N is the argument after it,
    // and 200 is used when --bench is the last argument.
    const qsizetype b = args.indexOf(QStringLiteral("--bench"));
    if (b >= 0)
        return bench(b + 1 < args.size() ? args.at(b + 1).toInt() : 200);

    Gallery g;
    const qsizetype s = args.indexOf(QStringLiteral("--shot"));
    // --shot needs both a scene and a file after it; with fewer, the program falls through to the
    // interactive window.
    if (s >= 0 && s + 2 < args.size()) {
        const QString scene = args.at(s + 1);
        const qsizetype at = args.indexOf(QStringLiteral("--at"));
        // Without a value after --at, atMs is -1, which turns animations off on the next line, so
        // the shot shows their resting state.
        const int atMs = at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : -1;
        TAnimations::setEnabled(atMs >= 0);
        g.window.show();
        // "home", and any name not matched here, leaves the first page as it is. Any name starting
        // with "dialog-" goes to showDialog, which ignores names it does not know.
        if (scene.startsWith(QLatin1String("dialog-")))
            g.showDialog(scene);
        else if (scene == QLatin1String("loading"))
            g.showLoading(false);
        else if (scene == QLatin1String("sheet"))
            g.sheet->ShowMenu();
        else if (scene == QLatin1String("chooser"))
            g.chooser->ShowMenu();
        else if (scene == QLatin1String("page2"))
            g.stack->setCurrentIndex(1);
        QElapsedTimer clock;
        clock.start();
        // A do-while runs at least one pass, so even with atMs = -1 pending events are handled
        // before the grab. With --at 300, it keeps pumping in slices of up to 5 ms until 300 ms
        // have passed.
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (clock.elapsed() < atMs);
        // The image format follows the file's suffix; a failed save makes the exit code 1.
        const bool ok = g.window.grab().save(args.at(s + 2));
        return ok ? 0 : 1;
    }
    // Without --shot, the window opens normally and the event loop runs until the program quits.
    g.window.show();
    return app.exec();
}

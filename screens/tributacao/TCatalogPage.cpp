#include "TCatalogPage.h"

#include "TCatalogDelegate.h"
#include "TCatalogListView.h"
#include "TCatalogModel.h"
#include "TCatalogPictures.h"
#include "Theme.h"

#include "TFDM.h"
#include "TFancyDialog.h"
#include "TFocusKeeper.h"
#include "TFrm_tributacao.h"
#include "TGtin.h"
#include "TLoading.h"
#include "TTipoNota.h"
#include "Tasks.h"
#include "common/TBarraBusca.h"
#include "common/TImagemDownload.h"
#include "common/TToolbar.h"
#include "produtos/TFrm_produtos.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <new>

using namespace zn4::catalog; // the pictures

namespace {

constexpr int kPageSize = 20; // products per server page
constexpr int kLookAhead = 5; // the fifth-last item triggers the next page
// Longest stretch the UI thread spends taking a page's items into the list before it lets
// the window paint and answer again (a frame lasts 16 ms).
constexpr int kFatiaMs = 8;

QLabel *pictureLabel(QWidget *parent, const QString &objectName, const QString &svg, QSize size)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setFixedSize(size);
    l->setPixmap(picture(svg, size));
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// Pending photos a walk takes at a time (about a screen of rows), and the time a worker
// gathers finished photos before handing them over (one frame).
constexpr int kFotosPorLote = 8;
constexpr qint64 kQuadroMs = 16;

} // namespace

TCatalogPage::TCatalogPage(TCatalogKind kind, TFrm_tributacao *host, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_host(host)
    , m_hostGuard(host)
{
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSearchStrip();
    buildListArea();
    layout->addWidget(findChild<QWidget *>(QStringLiteral("catalogStrip"), Qt::FindDirectChildrenOnly));
    layout->addWidget(m_listArea, 1);
    nomeiaToolbar(parent);
}

void TCatalogPage::nomeiaToolbar(QWidget *pagina)
{
    // The window builds the page's toolbar; the page gives it the names of this catalogue.
    if (!pagina)
        return;
    auto *toolbar = pagina->findChild<TToolbar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!toolbar)
        return;
    const TCatalogNames &n = names();
    toolbar->setObjectName(n.toolbar);
    if (toolbar->titulo())
        toolbar->titulo()->setObjectName(n.titleLabel);
    for (QLabel *l : toolbar->findChildren<QLabel *>()) {
        if (l != toolbar->titulo() && l->text() == QLatin1String("ZN4 VAVOZO"))
            l->setObjectName(n.zn4Label);
    }
}

TCatalogPage::~TCatalogPage() = default;

const TCatalogNames &TCatalogPage::names() const
{
    return catalogNames(m_kind);
}

void TCatalogPage::buildSearchStrip()
{
    const TCatalogNames &n = names();
    // Edt_aco_buscar -> Rct_aco_campo, Img_aco_busca
    const QString pagina = n.searchEdit.section(QLatin1Char('_'), 1, 1);
    auto *barra
        = new TBarraBusca({ QStringLiteral("catalogStrip"), QStringLiteral("Rct_%1_campo").arg(pagina),
                              QStringLiteral("Img_%1_busca").arg(pagina), n.searchEdit, n.searchButton },
            QStringLiteral("Pesquisa por Descrição"), QStringLiteral("Pesquisa por Descrição"), this);
    m_edit = barra->edit();
    m_button = barra->botao();
    connect(m_button, &QPushButton::clicked, this, &TCatalogPage::Sbt_buscarClick);
    // Return in the search box does what the button does.
    connect(m_edit, &QLineEdit::returnPressed, this, &TCatalogPage::Sbt_buscarClick);
}

void TCatalogPage::buildListArea()
{
    const TCatalogNames &n = names();
    m_listArea = new QWidget(this);
    m_listArea->setObjectName(QStringLiteral("catalogListArea"));
    m_listArea->installEventFilter(this);

    m_model = new TCatalogModel(this);
    m_delegate = new TCatalogDelegate(this);
    m_list = new TCatalogListView(m_listArea);
    m_list->setObjectName(n.list);
    m_list->setAccessibleName(n.titleText);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    connect(m_list, &TCatalogListView::painted, this, [this] {
        // The paging check may start a query (overlay, batch update): run it after the
        // paint has finished, once per burst of repaints.
        if (m_pagingQueued)
            return;
        m_pagingQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_pagingQueued = false;
            pagingCheck();
        });
    });
    connect(m_list, &TCatalogListView::itemClickEx, this,
        [this](int row, int object) { ItemClickEx(row, object); });

    // Start view: help picture at the top, the maker's picture at the bottom.
    m_startHelp = new QWidget(m_listArea);
    m_startHelp->setObjectName(n.startHelp);
    m_startHelp->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *help = pictureLabel(m_startHelp, QString(), n.helpPicture, Theme::CatalogHelpPicture);
    auto *helpLayout = new QHBoxLayout(m_startHelp);
    helpLayout->setContentsMargins(0, 5, 0, 5);
    helpLayout->addWidget(help, 0, Qt::AlignCenter);

    m_startZn4 = new QWidget(m_listArea);
    m_startZn4->setObjectName(n.startZn4);
    // The maker's picture: its click opens the maker's web site.
    m_promo
        = pictureLabel(m_startZn4, QString(n.startZn4).replace(QLatin1String("Lyt_"), QLatin1String("Img_")),
            QStringLiteral("promo"), Theme::CatalogPromoPicture);
    auto *promo = m_promo;
    promo->setAccessibleName(QStringLiteral("Abrir o site"));
    promo->setCursor(Qt::PointingHandCursor);
    promo->setToolTip(QStringLiteral("Abrir o site"));
    promo->installEventFilter(this);
    auto *promoLayout = new QHBoxLayout(m_startZn4);
    promoLayout->setContentsMargins(0, 0, 0, 0);
    promoLayout->addWidget(promo, 0, Qt::AlignCenter);

    m_nothingFound = pictureLabel(
        m_listArea, n.nothingFound, QStringLiteral("semresultado"), Theme::CatalogNothingPicture);
    m_nothingFound->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nothingFound->hide();
}

void TCatalogPage::layoutOverlays()
{
    const QRect r = m_listArea->rect();
    m_list->setGeometry(r);
    m_startHelp->setGeometry(0, 0, r.width(), Theme::CatalogHelpBandHeight);
    m_startZn4->setGeometry(0, r.height() - Theme::CatalogPromoBottomMargin - Theme::CatalogPromoBandHeight,
        r.width(), Theme::CatalogPromoBandHeight);
    const QSize s = Theme::CatalogNothingPicture;
    m_nothingFound->setGeometry((r.width() - s.width()) / 2,
        (r.height() - Theme::CatalogNothingBottomMargin - s.height()) / 2, s.width(), s.height());
}

bool TCatalogPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listArea && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        layoutOverlays();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_promo) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && host())
            host()->openMakerSite();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TCatalogPage::photosOn() const
{
    return host() && host()->photosEnabled();
}

namespace {

// A whole barcode with a right check digit: what a scanner types. No description reads so.
bool isBarcode(const QString &texto)
{
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return TGtin::verifica(texto).valido;
}

} // namespace

void TCatalogPage::Sbt_buscarClick()
{
    const QString texto = m_edit->text();
    if (texto.trimmed().isEmpty())
        return;
    // A barcode names one product: it is looked up on the product page, and this list stays
    // as it was (a description search for it would find nothing and wipe the list).
    if (isBarcode(texto.trimmed()) && host()) {
        host()->lookUpBarcode(texto.trimmed());
        return;
    }
    Listar(1, zn4::nota::maiusculasAscii(texto), true);
}

void TCatalogPage::Listar(int pagina, const QString &busca, bool limpar)
{
    m_nothingFound->hide();
    m_startHelp->hide();
    m_startZn4->hide();

    if (m_list->tagString() == QLatin1String("S"))
        return; // a query of this list is already running

    m_list->setTagString(QStringLiteral("S"));
    m_list->beginUpdate();
    m_model->beginBatch();
    if (limpar) {
        pagina = 1;
        m_list->scrollToTop();
        m_model->clear();
        ++m_geracao; // photo walks of the previous search stop
        m_foto.cancel(); // and so does the download they had under way
        // Follow-up pages keep asking for the text of the search that started the list.
        m_busca = busca;
    }
    m_list->setTag(pagina);

    QWidget *janela = host() ? static_cast<QWidget *>(host()) : window();
    TLoading::Show(janela, QStringLiteral("Consultando Produtos"));

    // Everything the query needs is read here, on the UI thread.
    const QString paginaTexto = QString::number(pagina);
    const QString grupo = names().grupo;
    const QString nota = host() ? host()->invoiceCode() : zn4::nota::codigoPadrao();
    const QString fotoBase = FDM && photosOn() ? FDM->dirFoto2() : QString();
    TFDM *fdm = FDM;
    // The worker decodes and reads the answer and builds the items; the UI thread only
    // takes them into the list.
    zn4::runTask(
        this,
        [fdm, paginaTexto, grupo, busca, nota, fotoBase]() -> std::optional<TCatalogLote> {
            if (!fdm)
                throw ZnError(zn4::msg::servidor());
            const std::optional<TMemTable> tabela = fdm->WebConsultaProdutos(paginaTexto, grupo, busca, nota);
            if (!tabela)
                return std::nullopt;
            return Monta_Lote(*tabela, fotoBase);
        },
        [this](zn4::TaskResult<std::optional<TCatalogLote>> r) { Termino_Listar(std::move(r)); });
}

void TCatalogPage::Termino_Listar(zn4::TaskResult<std::optional<TCatalogLote>> r)
{
    // The overlay is one for the whole program: hide it only while it is on this window
    // (the detail window may have taken it for its own lookup meanwhile).
    if (TLoading::host() == (host() ? static_cast<QWidget *>(host()) : window()))
        TLoading::Hide();

    // A query that ended without a table (the connectivity check refused it) did not
    // reach the server: it is reported as a failure, not as "nothing found".
    bool ok = r.ok;
    QString erro = r.error;
    if (ok && !r.value.has_value()) {
        ok = false;
        erro = zn4::msg::internet();
    }
    const int registros = ok && r.value ? r.value->registros : 0;
    if (registros < kPageSize)
        m_list->setTag(-1);

    m_chegando = ok && r.value ? std::move(r.value->itens) : QList<TCatalogItem>();
    m_proximo = 0;
    m_paginaFalhou = !ok;
    m_erroPagina = ok ? QString() : erro;
    recebeFatia();
}

void TCatalogPage::recebeFatia()
{
    // The items go into the list's open batch a slice at a time, each slice short enough
    // for the window to paint and answer between two of them; the list shows the page
    // once, when the batch ends.
    QElapsedTimer relogio;
    relogio.start();
    while (m_proximo < m_chegando.size()) {
        TCatalogItem item = std::move(m_chegando[m_proximo++]);
        try {
            Adiciona_Item(std::move(item));
        } catch (const ZnError &e) {
            mostraErro(
                QStringLiteral("Erro"), QStringLiteral("Erro ao inserir produto na lista: ") + e.message());
        } catch (const std::bad_alloc &) {
            // The standard library's own words are English: the user reads what happened.
            mostraErro(QStringLiteral("Erro"),
                QStringLiteral("Erro ao inserir produto na lista: memória insuficiente."));
        }
        if (relogio.elapsed() >= kFatiaMs)
            break;
    }
    if (m_proximo < m_chegando.size()) {
        QTimer::singleShot(0, this, &TCatalogPage::recebeFatia);
        return;
    }
    m_chegando = QList<TCatalogItem>();
    m_proximo = 0;
    fimDaPagina();
}

void TCatalogPage::fimDaPagina()
{
    m_model->endBatch();
    m_list->endUpdate();
    m_list->setTagString(QString());

    m_nothingFound->setVisible(m_model->count() == 0);

    if (m_paginaFalhou) {
        m_paginaFalhou = false;
        mostraErro(QStringLiteral("Erro Consulta Produtos"), std::exchange(m_erroPagina, QString()));
        return;
    }
    if (FDM && !FDM->dirFoto2().isEmpty() && photosOn())
        Download_Foto_Listview();
}

void TCatalogPage::mostraErro(const QString &titulo, const QString &mensagem)
{
    if (host() && host()->fancyDialog())
        host()->fancyDialog()->Show(TIconDialog::Error, titulo, mensagem, QStringLiteral("OK"));
}

void TCatalogPage::Adiciona_Item(TCatalogItem item)
{
    // The photo option may have been switched off while the query ran: no photo is fetched.
    if (item.foto == TCatalogItem::Foto::Pendente && !(FDM && !FDM->dirFoto2().isEmpty() && photosOn())) {
        item.foto = TCatalogItem::Foto::SemFoto;
        item.fotoUrl.clear();
    }
    // The title's width follows the list's width; the delegate lays it out from there.
    m_model->append(std::move(item));
}

void TCatalogPage::Download_Foto_Listview()
{
    fotoPasso(m_geracao, 0, m_model->count());
}

void TCatalogPage::fotoPasso(quint64 geracao, int index, int n)
{
    // One walk over the items listed when it started. A new search empties the list and
    // bumps the generation: the walk then stops. The walk takes the next few pending photos
    // at a time (about a screen) and a worker fetches them in turn.
    if (geracao != m_geracao)
        return;
    n = qMin(n, m_model->count());
    QList<FotoPedida> lote;
    for (; index < n && lote.size() < kFotosPorLote; ++index) {
        QString url = m_model->takeFotoUrl(index);
        if (!url.isEmpty())
            lote.append({ m_model->item(index).id, std::move(url) });
    }
    if (!lote.isEmpty())
        baixaFotos(geracao, std::move(lote), index, n);
}

void TCatalogPage::baixaFotos(quint64 geracao, QList<FotoPedida> lote, int index, int n)
{
    // The worker hands back the photos it has ready as a group rather than one by one, so
    // the UI thread takes over and repaints several photos in one step when they come fast
    // (a local store); it stops gathering before one frame's time (16 ms) would pass, judging
    // the next download by the last, so a slow store still shows each photo as it comes.
    // Photos it did not get to go to the next task.
    QStringList urls;
    for (const FotoPedida &f : lote)
        urls.append(f.url);
    const qreal dpr = devicePixelRatioF();
    m_foto = zn4::runTask(
        this,
        [urls, dpr]() {
            QList<TFotoBaixada> prontas;
            QElapsedTimer lote;
            lote.start();
            qint64 ultima = 0;
            for (const QString &url : urls) {
                const qint64 inicio = lote.elapsed();
                if (!prontas.isEmpty()
                    && (inicio + ultima >= kQuadroMs || zn4::CancelToken::current().cancelled()))
                    break;
                prontas.append(preparaFoto(Download_Imagem_Url(url, kCatalogFotoMax), dpr));
                ultima = lote.elapsed() - inicio;
            }
            return prontas;
        },
        [this, geracao, lote, index, n](const zn4::TaskResult<QList<TFotoBaixada>> &r) mutable {
            // A failed task (an exception) costs its first photo only, as a photo that could
            // not be fetched: it shows the no-photo picture and the rest go on.
            const qsizetype feitas = r.ok ? r.value.size() : 1;
            for (qsizetype i = 0; i < feitas; ++i) {
                const QPixmap thumb = r.ok ? QPixmap::fromImage(r.value.at(i).thumb) : QPixmap();
                m_model->setFoto(lote.at(i).id, r.ok ? r.value.at(i).bytes : QByteArray(), thumb);
            }
            lote.remove(0, feitas);
            if (geracao != m_geracao)
                return;
            if (!lote.isEmpty())
                baixaFotos(geracao, std::move(lote), index, n);
            else
                fotoPasso(geracao, index, n);
        });
}

void TCatalogPage::hideEvent(QHideEvent *event)
{
    // A page out of sight keeps its photos compressed only.
    m_model->releaseThumbs();
    QWidget::hideEvent(event);
}

void TCatalogPage::pagingCheck()
{
    const int count = m_model->count();
    if (count < kPageSize || m_list->tag() < 0 || m_list->isUpdating())
        return;
    const QRect r = m_list->visualRect(m_model->index(count - kLookAhead));
    if (r.isValid() && r.top() + r.height() <= m_list->viewport()->height())
        Listar(m_list->tag() + 1, m_busca, false);
}

void TCatalogPage::ItemClickEx(int row, int object)
{
    if (TCatalogObject(object) != TCatalogObject::Ok || row < 0 || row >= m_model->count())
        return;
    const TCatalogItem &it = m_model->item(row);
    TProdutoItem entrada;
    entrada.foto = m_model->fotoPixmap(row, semFotoLarge());
    // The detail window fetches the photo again at its own size (the list keeps a small one);
    // an item whose photo the store does not have is not asked again.
    if (it.foto != TCatalogItem::Foto::SemFoto && FDM && !FDM->dirFoto2().isEmpty() && photosOn())
        entrada.fotoUrl = Url_Foto_Catalogo(FDM->dirFoto2(), it.barras);
    entrada.produto = it.produto;
    entrada.barras = it.barras;
    entrada.ncm = it.ncm;
    entrada.cest = it.cest;
    entrada.icms = it.icms;
    entrada.grupo = names().grupo;
    TFrm_produtos *detalhe = TFrm_produtos::Abre_Item(entrada);
    // A scan typed while the detail window is in front is a lookup of the product page.
    if (TFrm_tributacao *janela = host(); janela && detalhe)
        detalhe->focusKeeper()->setScanField(janela->scanField(), [alvo = QPointer<TFrm_tributacao>(janela)] {
            if (alvo)
                alvo->bringUpScanField();
        });
}

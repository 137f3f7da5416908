/*
 * Draws an advertisement as a veil over its host window, with a centred card that holds the title,
 * a close button and the picture. The constructor lays out the card with fixed geometry and
 * watches the host so the overlay always covers it. verifica_propaganda records the name and time,
 * restarts the picture download and shows the overlay. A single-shot timer reveals the close
 * button, and a click on it hides the overlay. Press, release and wheel events are accepted so
 * none reach the controls beneath.
 */
#include "TPropaganda.h"

#include "TFoto.h"
#include "TImagemDownload.h"
#include "Theme.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace {
// This value is shared by every overlay and only scales the wait before the close button appears.
// propaganda_tmp always stays at tempo × 1000.
int g_msPorSegundo = 1000;
// The height of the title strip and the side of the square close button.
constexpr int alturaTopo = 40;
} // namespace

void TPropaganda::setMsPorSegundo(int ms)
{
    g_msPorSegundo = ms;
}

int TPropaganda::msPorSegundo()
{
    return g_msPorSegundo;
}

TPropaganda::TPropaganda(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("Rct_propaganda"));
    // Mouse events the overlay does not accept are kept from travelling up to the host.
    setAttribute(Qt::WA_NoMousePropagation);

    Rct_propaganda1 = new QWidget(this);
    Rct_propaganda1->setObjectName(QStringLiteral("Rct_propaganda1"));
    Rct_propaganda1->setFixedSize(Theme::AdvertCardWidth, Theme::AdvertCardHeight);
    Rct_propaganda1->setStyleSheet(Theme::rule(
        QStringLiteral("#Rct_propaganda1"), Theme::fillStyle(Theme::White, Theme::AdvertCardRadius)));
    Rct_propaganda1->setAttribute(Qt::WA_StyledBackground);

    Lbl_propaganda_titulo = new QLabel(QStringLiteral("ZN4 Rezova - Anúncio"), Rct_propaganda1);
    Lbl_propaganda_titulo->setObjectName(QStringLiteral("Lbl_propaganda_titulo"));
    Lbl_propaganda_titulo->setAlignment(Qt::AlignCenter);
    Lbl_propaganda_titulo->setFont(Theme::font(Theme::FontAdvertTitle));
    Lbl_propaganda_titulo->setStyleSheet(Theme::inkStyle(Theme::AdvertTitle));
    // The title is inset by `alturaTopo` on both sides, which leaves a strip at the right for the
    // close button.
    Lbl_propaganda_titulo->setGeometry(alturaTopo, 8, Theme::AdvertCardWidth - 2 * alturaTopo, alturaTopo);

    Img_propaganda_cancelar = new TFoto(Rct_propaganda1);
    Img_propaganda_cancelar->setObjectName(QStringLiteral("Img_propaganda_cancelar"));
    Img_propaganda_cancelar->setRecurso(QStringLiteral(":/assets/common/fechar.svg"));
    Img_propaganda_cancelar->setClicavel(true);
    Img_propaganda_cancelar->setAccessibleName(QStringLiteral("Fechar anúncio"));
    // The close button sits 4 px in from the card's right edge, level with the title.
    Img_propaganda_cancelar->setGeometry(Theme::AdvertCardWidth - alturaTopo - 4, 8, alturaTopo, alturaTopo);
    Img_propaganda_cancelar->hide();
    connect(Img_propaganda_cancelar, &TFoto::clicked, this, &TPropaganda::Img_propaganda_cancelarClick);

    Img_propaganda = new TFoto(Rct_propaganda1);
    Img_propaganda->setObjectName(QStringLiteral("Img_propaganda"));
    Img_propaganda->setAjuste(TFoto::Ajuste::Esticado);
    // The picture is centred vertically in the space below the title strip. For example, a card
    // 300 high with a 200 high picture gives 8 + 40 + (300 − 48 − 200) / 2 = 74.
    const int topoImagem
        = 8 + alturaTopo + (Theme::AdvertCardHeight - 8 - alturaTopo - Theme::AdvertPictureHeight) / 2;
    Img_propaganda->setGeometry((Theme::AdvertCardWidth - Theme::AdvertPictureWidth) / 2, topoImagem,
        Theme::AdvertPictureWidth, Theme::AdvertPictureHeight);

    // Filtering the host lets the overlay follow each host resize, and posiciona covers the host's
    // size at construction.
    host->installEventFilter(this);
    hide();
    posiciona();
}

void TPropaganda::verifica_propaganda(const QString &nome, int tempoSegundos)
{
    // An empty name or a non-positive time leaves the overlay exactly as it was.
    if (nome.isEmpty() || tempoSegundos <= 0)
        return;
    m_tmp = tempoSegundos * 1000;
    m_nome = nome;
    Img_propaganda_cancelar->hide();

    // The guarded pointers let the callback do nothing when the overlay or the picture is gone.
    // Comparing the captured name with `m_nome` drops the picture of any later, different
    // advertisement.
    QPointer<TFoto> img = Img_propaganda;
    QPointer<TPropaganda> self = this;
    m_download.cancel(); // an earlier advertisement's picture would be dropped on arrival
    m_download = Baixa_Imagem(this, Url_Propaganda(nome), [self, img, nome](const QImage &imagem) {
        // Only the advertisement on display takes its picture.
        if (!self || !img || self->m_nome != nome)
            return;
        if (imagem.isNull())
            img->setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
        else
            img->setPixmap(QPixmap::fromImage(imagem));
    });

    posiciona();
    // Not raised: the window's message dialog and menus, created after the overlay, stay above it.
    show();

    // The wait is computed in 64 bits and capped at the int maximum before it reaches singleShot.
    // For example, 30 s at 1000 ms/s gives 30000.
    const qint64 espera = qint64(tempoSegundos) * g_msPorSegundo;
    // Each call starts its own timer bound to this overlay, and earlier timers are not stopped.
    QTimer::singleShot(int(qMin<qint64>(espera, std::numeric_limits<int>::max())), this,
        [this]() { Img_propaganda_cancelar->show(); });
}

void TPropaganda::Img_propaganda_cancelarClick()
{
    Img_propaganda_cancelar->hide();
    hide();
}

bool TPropaganda::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the host are handled; events on other watched objects pass through
    // untouched.
    if (watched == parent() && event->type() == QEvent::Resize)
        posiciona();
    // The base result is returned, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TPropaganda::posiciona()
{
    if (auto *host = parentWidget())
        setGeometry(host->rect());
}

void TPropaganda::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The card is re-centred on every resize; for example, a 400 wide card in an 800 wide overlay
    // goes to x = 200.
    Rct_propaganda1->move(
        (width() - Rct_propaganda1->width()) / 2, (height() - Rct_propaganda1->height()) / 2);
}

void TPropaganda::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The veil covers the whole overlay. The card paints its own white, rounded background through
    // its styled background.
    p.fillRect(rect(), QColor::fromRgba(Theme::AdvertVeil));
}

void TPropaganda::mousePressEvent(QMouseEvent *event)
{
    // Accepting here stops the click from reaching anything beneath the veil.
    event->accept();
}

void TPropaganda::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void TPropaganda::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

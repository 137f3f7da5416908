/*
 * Builds and drives the per-window reform sheet. The constructor makes a veil over the window and
 * a layer with the white panel and its "Fechar" box, all hidden. Each abre fills the panel and
 * starts two animations: the veil's opacity and the Q_PROPERTY base, whose setter moves panel and
 * box on every frame. fecha hides the veil at once and slides the panel away, and the layer is
 * hidden only when that slide finishes.
 */
#include "TFolhaReforma.h"

#include "TFloatAnimation.h"
#include "TFocusTrap.h"
#include "TLabel.h"
#include "TLayer.h"
#include "TRectangle.h"
#include "TRotuloQuebrado.h"
#include "Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Object name that marks the sheet among the window's direct children. The constructor sets it,
// and daJanela and fechaNaJanela look the sheet up by it.
const char *const kNome = "Lyt_folha_reforma";

// Returns the palette with a white Window role, so the scroll viewport and the texts' widget fill
// white behind the texts.
QPalette branco(QPalette pal)
{
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    return pal;
}

} // namespace

TFolhaReforma *TFolhaReforma::daJanela(QWidget *janela)
{
    if (!janela)
        return nullptr;
    // Only direct children are searched. The constructor parents the sheet to the window, so a
    // second call finds the sheet the first call made.
    auto *folha = janela->findChild<TFolhaReforma *>(QLatin1String(kNome), Qt::FindDirectChildrenOnly);
    return folha ? folha : new TFolhaReforma(janela);
}

bool TFolhaReforma::fechaNaJanela(QWidget *janela)
{
    // Looks the sheet up without creating one, so a scan on a window that never opened a sheet
    // makes none.
    auto *folha = janela
        ? janela->findChild<TFolhaReforma *>(QLatin1String(kNome), Qt::FindDirectChildrenOnly)
        : nullptr;
    if (!folha || !folha->aberta())
        return false;
    folha->fecha();
    return true;
}

TFolhaReforma::TFolhaReforma(QWidget *janela)
    : QObject(janela)
    , m_janela(janela)
{
    setObjectName(QLatin1String(kNome));

    // The veil covers the whole window, starts transparent and hidden, and a click on it closes
    // the sheet.
    m_veu = new TRectangle(janela);
    m_veu->setObjectName(QStringLiteral("Rct_folha_reforma_fundo"));
    m_veu->setFillColor(QColor::fromRgba(Theme::Black));
    m_veu->setOpacity(0);
    m_veu->setFillParent(true);
    m_veu->hide();
    connect(m_veu, &TShape::clicked, this, &TFolhaReforma::fecha);
    m_aniVeu = new TFloatAnimation(m_veu, "opacity", m_veu);

    m_camada = new TLayer(janela);
    m_camada->setObjectName(QStringLiteral("Lyt_folha_reforma_camada"));
    m_camada->hide();
    m_camada->installEventFilter(this);

    m_folha = new TRectangle(m_camada);
    m_folha->setObjectName(QStringLiteral("Rct_folha_reforma"));
    m_folha->setRadius(Theme::SheetRadius);
    auto *col = new QVBoxLayout(m_folha);
    col->setContentsMargins(
        Theme::TextSheetPad, Theme::TextSheetPad, Theme::TextSheetPad / 2, Theme::TextSheetPad);
    col->setSpacing(Theme::TextSheetLineGap);
    m_titulo = new QLabel(m_folha);
    m_titulo->setObjectName(QStringLiteral("Lbl_folha_reforma_titulo"));
    m_titulo->setTextFormat(Qt::PlainText);
    m_titulo->setWordWrap(true);
    m_titulo->setAlignment(Qt::AlignCenter);
    m_titulo->setFont(Theme::font(Theme::FontTextSheetTitle, true));
    m_titulo->setStyleSheet(Theme::inkStyle(Theme::BrandDark));
    col->addWidget(m_titulo);
    m_rolagem = new QScrollArea(m_folha);
    m_rolagem->setObjectName(QStringLiteral("Scr_folha_reforma"));
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keys scroll it from "Fechar" (see teclaDaFolha): one Tab stop in the sheet.
    m_rolagem->setFocusPolicy(Qt::NoFocus);
    m_rolagem->setStyleSheet(Theme::scrollBarStyle(Theme::FieldBorder));
    m_rolagem->viewport()->setAutoFillBackground(true);
    m_rolagem->viewport()->setPalette(branco(m_rolagem->viewport()->palette()));
    col->addWidget(m_rolagem, 1);

    // The close box hangs under the sheet, as the bottom menus' "Cancelar" does.
    m_caixaFechar = new TRectangle(m_camada);
    m_caixaFechar->setObjectName(QStringLiteral("Rct_folha_reforma_fechar"));
    m_caixaFechar->setRadius(Theme::SheetRadius);
    connect(m_caixaFechar, &TShape::clicked, this, &TFolhaReforma::fecha);
    m_fechar = new TLabel(QStringLiteral("Fechar"), m_caixaFechar);
    m_fechar->setObjectName(QStringLiteral("Lbl_folha_reforma_fechar"));
    m_fechar->setAlignment(Qt::AlignCenter);
    m_fechar->setFontSize(Theme::FontSheetCancel);
    m_fechar->setTextColor(QColor::fromRgba(Theme::SheetCancel));
    m_fechar->setHitTest(true);
    m_fechar->setAccessibleName(QStringLiteral("Fechar"));
    m_fechar->setKeyboardActivation(false); // a Tab stop only while the sheet is up
    connect(m_fechar, &TLabel::clicked, this, &TFolhaReforma::fecha);

    // The trap's focus list holds only "Fechar", so it is the sheet's single focus stop while the
    // sheet is up.
    m_trap
        = new TFocusTrap([this] { return QList<QWidget *> { m_fechar.data() }; }, [this] { fecha(); }, this);
    m_trap->watch(m_fechar);
    // Installed after the trap, so it sees the keys first: a scan's digits and the scroll keys.
    m_fechar->installEventFilter(this);

    m_aniFolha = new TFloatAnimation(this, "base", this);
    // The layer is hidden only after a closing slide; a finished opening slide leaves it up.
    connect(m_aniFolha, &QAbstractAnimation::finished, this, [this] {
        if (!m_aberta && m_camada)
            m_camada->hide();
        emit animationFinished();
    });
    m_base = baseEscondida();
}

int TFolhaReforma::alturaFolha() const
{
    // Without the layer, the theme's window height is used, and the result never drops below 0.
    // Example: a 670-high layer with the two theme gaps summing to 170 gives a 500-high panel.
    const int h = m_camada ? m_camada->height() : Theme::WindowHeight;
    return qMax(0, h - Theme::TextSheetTop - Theme::SheetRestBottom);
}

int TFolhaReforma::baseEscondida() const
{
    // With base = -(altura + extra), posiciona puts the panel's top at height + extra. That is
    // SheetHiddenExtra pixels below the layer's bottom edge, with the close box further down.
    return -(alturaFolha() + Theme::SheetHiddenExtra);
}

void TFolhaReforma::setBase(qreal base)
{
    m_base = base;
    posiciona();
}

void TFolhaReforma::posiciona()
{
    if (!m_camada || !m_folha || !m_caixaFechar)
        return;
    const int largura = qMax(0, m_camada->width() - 2 * Theme::SheetSide);
    const int altura = alturaFolha();
    // At rest base is SheetRestBottom, so y = height - SheetRestBottom - (height - TextSheetTop -
    // SheetRestBottom) = TextSheetTop unless the height was clamped.
    const int y = qRound(m_camada->height() - m_base - altura);
    m_folha->setGeometry(Theme::SheetSide, y, largura, altura);
    m_caixaFechar->setGeometry(
        Theme::SheetSide, y + altura + Theme::SheetCancelGap, largura, Theme::SheetCancelHeight);
    m_fechar->setGeometry(m_caixaFechar->rect());
}

void TFolhaReforma::preenche(const QString &titulo, const QList<TReformDetailLine> &linhas)
{
    m_titulo->setText(titulo);
    m_folha->setAccessibleName(titulo);
    // A new texts widget is made on each call, with one bold label and one wrapped text per line.
    // The final stretch keeps short texts at the top.
    auto *conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("Lyt_folha_reforma_textos"));
    conteudo->setAutoFillBackground(true);
    conteudo->setPalette(branco(conteudo->palette()));
    auto *col = new QVBoxLayout(conteudo);
    col->setContentsMargins(0, 0, Theme::TextSheetPad / 2, 0);
    col->setSpacing(2);
    for (const TReformDetailLine &linha : linhas) {
        auto *rotulo = new QLabel(linha.label, conteudo);
        rotulo->setObjectName(QStringLiteral("Lbl_folha_reforma_rotulo"));
        rotulo->setTextFormat(Qt::PlainText);
        rotulo->setFont(Theme::font(Theme::FontTextSheetLabel, true));
        rotulo->setStyleSheet(Theme::inkStyle(Theme::Brand));
        auto *texto = new TRotuloQuebrado(linha.text, conteudo);
        texto->setObjectName(QStringLiteral("Lbl_folha_reforma_texto"));
        texto->setFont(Theme::font(Theme::FontTextSheetText));
        texto->setStyleSheet(Theme::inkStyle(Theme::Value));
        texto->setAccessibleName(linha.label);
        col->addWidget(rotulo);
        col->addWidget(texto);
        col->addSpacing(Theme::TextSheetLineGap);
    }
    col->addStretch(1);
    // takeWidget hands back the previous texts widget, which is deleted here; then the scroll
    // returns to the top.
    delete m_rolagem->takeWidget();
    m_rolagem->setWidget(conteudo);
    m_rolagem->verticalScrollBar()->setValue(0);
    // The whole text goes into the accessible description of "Fechar", the sheet's only focus
    // stop.
    m_fechar->setAccessibleDescription(TReformTexts::detailText(linhas));
}

void TFolhaReforma::abre(const QString &titulo, const QList<TReformDetailLine> &linhas)
{
    if (!m_janela || !m_veu || !m_camada)
        return;
    preenche(titulo, linhas);
    m_veu->show();
    m_veu->raise();
    m_camada->show();
    m_camada->raise();
    m_aniVeu->stop();
    // The fade starts from the veil's current opacity, so an abre during a fade carries on from
    // where the veil is.
    m_aniVeu->setup(m_veu->opacity(), Theme::SheetVeilOpacity, Theme::DurSheetVeil);
    m_aniVeu->play();
    const bool jaAberta = m_aberta;
    m_aberta = true;
    m_fechar->setKeyboardActivation(true);
    // The trap captures focus only when the sheet was closed. An abre on an open sheet refills the
    // sheet and replays the slide.
    if (!jaAberta)
        m_trap->capture(m_fechar);
    m_aniFolha->stop();
    // The slide also starts from the current base, so after an interrupted fecha the panel turns
    // back from where it stands.
    m_aniFolha->setup(
        m_base, Theme::SheetRestBottom, Theme::DurSheetSlide, 0, QEasingCurve(QEasingCurve::InOutCirc));
    m_aniFolha->play();
}

void TFolhaReforma::fecha()
{
    if (!m_aberta)
        return;
    m_aberta = false;
    m_aniVeu->stop();
    // The veil goes at once, without a fade, and its opacity returns to 0 so the next abre fades
    // in from 0.
    m_veu->hide();
    m_veu->setOpacity(0);
    m_trap->restore();
    // Nobody to give the keyboard back to: the window takes it, not a sheet on its way out.
    if (m_janela && m_fechar && m_fechar->hasFocus())
        m_janela->setFocus(Qt::OtherFocusReason);
    m_fechar->setKeyboardActivation(false);
    m_aniFolha->stop();
    m_aniFolha->setup(
        m_base, baseEscondida(), Theme::DurSheetSlide, 0, QEasingCurve(QEasingCurve::InOutCirc));
    m_aniFolha->play();
}

bool TFolhaReforma::isAnimating() const
{
    return (m_aniFolha && m_aniFolha->state() == QAbstractAnimation::Running)
        || (m_aniVeu && m_aniVeu->state() == QAbstractAnimation::Running);
}

bool TFolhaReforma::teclaDaFolha(QKeyEvent *tecla)
{
    QScrollBar *barra = m_rolagem ? m_rolagem->verticalScrollBar() : nullptr;
    if (!barra)
        return false;
    // Each scroll key moves the texts and is consumed. Any other key, such as Tab, Escape, Enter
    // or a scan's digits, returns false and goes on unhandled.
    switch (tecla->key()) {
    case Qt::Key_Down:
        barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
        barra->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_PageDown:
        barra->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_PageUp:
        barra->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_Home:
        barra->triggerAction(QAbstractSlider::SliderToMinimum);
        return true;
    case Qt::Key_End:
        barra->triggerAction(QAbstractSlider::SliderToMaximum);
        return true;
    default:
        return false;
    }
}

bool TFolhaReforma::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_camada && event->type() == QEvent::Resize) {
        // The hidden base depends on the height, so a closed, still sheet recomputes it. During a
        // slide the animation keeps control of base.
        if (!m_aberta && !isAnimating())
            m_base = baseEscondida();
        posiciona();
    } else if (watched == m_fechar && event->type() == QEvent::KeyPress && m_aberta) {
        return teclaDaFolha(static_cast<QKeyEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

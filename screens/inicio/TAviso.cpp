/*
 * Builds a panel that covers its host: a round picture with an arrow, a title, a text, a coloured
 * band along the bottom, and a close icon. The factories Atualizacao, Senha and Email each fill a
 * Config and build the panel from it. The constructor places the parts, sets the top margin to the
 * hidden value and hides the panel. Mostrar shows it and animates the top margin to 0, then drops
 * the arrow and fades in the parts one after another. Esconder stops any running animation and
 * hides the panel, resetting the margin to the hidden value only when asked.
 */
#include "TAviso.h"

#include "TAnimations.h"
#include "TClickLabel.h"
#include "Theme.h"
#include "tUrlOpen.h"
#include "zn4_config.h"

#include <QEasingCurve>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

// A property animation that starts after `delayMs`.
QAbstractAnimation *animar(QObject *alvo, const QByteArray &prop, const QVariant &para, int duracaoMs,
    int delayMs, QEasingCurve::Type curva)
{
    // Only the end value is set, so each animation starts from whatever the property holds at the
    // moment it begins, which is after any pause.
    auto *a = new QPropertyAnimation(alvo, prop);
    a->setEndValue(para);
    a->setDuration(duracaoMs);
    a->setEasingCurve(curva);
    // Without a delay, the plain animation is returned. Otherwise it is wrapped after a pause, so
    // that several animations in a parallel group can start at staggered times.
    if (delayMs <= 0)
        return a;
    auto *seq = new QSequentialAnimationGroup;
    seq->addPause(delayMs);
    seq->addAnimation(a);
    return seq;
}

} // namespace

TAviso::TAviso(const Config &config, QWidget *host)
    : QWidget(host)
    , m_config(config)
{
    setObjectName(config.nome);
    setAttribute(Qt::WA_StyledBackground, false);
    // The panel takes the host's size when it is built; resizeEvent then lays the parts out for
    // that size.
    resize(host->size());

    m_circulo = new QWidget(this);
    m_circulo->setObjectName(config.nome + QStringLiteral("_circulo"));
    m_circulo->setGeometry(
        (width() - Theme::NoticeCircleSize) / 2, 90, Theme::NoticeCircleSize, Theme::NoticeCircleSize);
    // Clicks pass through the circle and its arrow to whatever lies beneath them.
    m_circulo->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_seta = new TClickLabel(m_circulo);
    m_seta->setObjectName(config.seta);
    m_seta->setSvg(config.setaSvg);
    // The 90-pixel arrow is centred across the circle; Mostrar sets its vertical position.
    m_seta->setGeometry((Theme::NoticeCircleSize - 90) / 2, 0, 90, 90);
    m_seta->setCursor(Qt::ArrowCursor);

    m_titulo = new TClickLabel(config.titulo, this);
    m_titulo->setObjectName(config.nome + QStringLiteral("_titulo"));
    m_titulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titulo->setWordWrap(true);
    QFont ft = font();
    ft.setPixelSize(22);
    ft.setBold(true);
    m_titulo->setFont(ft);
    m_titulo->setTextColor(QColor(Theme::BrandDark));
    m_titulo->setCursor(Qt::ArrowCursor);

    m_texto = new TClickLabel(config.texto, this);
    m_texto->setObjectName(config.nome + QStringLiteral("_texto"));
    m_texto->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_texto->setWordWrap(true);
    QFont fx = font();
    fx.setPixelSize(15);
    m_texto->setFont(fx);
    m_texto->setTextColor(QColor(Theme::Value));
    m_texto->setCursor(Qt::ArrowCursor);

    m_faixa = new TClickLabel(config.faixaTexto, this);
    m_faixa->setObjectName(config.faixa);
    m_faixa->setAlignment(Qt::AlignCenter);
    m_faixa->setWordWrap(true);
    m_faixa->setContentsMargins(16, 4, 16, 4);
    m_faixa->setFill(config.faixaCor);
    m_faixa->setTextColor(QColor(Theme::White));
    m_faixa->setAccessibleName(config.faixaTexto);
    m_faixa->setFocusPolicy(Qt::TabFocus);
    QFont fb = font();
    // A band taller than 70 pixels, such as Senha's 90-pixel two-line band, gets 13-pixel regular
    // text; a shorter band gets 17-pixel bold text.
    fb.setPixelSize(config.faixaAltura > 70 ? 13 : 17);
    fb.setBold(config.faixaAltura <= 70);
    m_faixa->setFont(fb);

    m_fechar = new TClickLabel(this);
    m_fechar->setObjectName(config.fechar);
    m_fechar->setSvg(QStringLiteral(":/assets/inicio/fechar.svg"));
    m_fechar->setAccessibleName(QStringLiteral("Fechar"));
    m_fechar->setFocusPolicy(Qt::TabFocus);

    // The panel starts at the hidden margin, which is the value that Mostrar animates to 0.
    setTopMargin(margemEscondida());
    hide();

    if (config.faixaEscurece) {
        // Dimming the band to half opacity while it is pressed happens only for configs with
        // faixaEscurece set.
        connect(m_faixa, &TClickLabel::pressed, m_faixa, [this] { m_faixa->setOpacity(0.5); });
        connect(m_faixa, &TClickLabel::released, m_faixa, [this] { m_faixa->setOpacity(1.0); });
    }
    connect(m_fechar, &TClickLabel::clicked, this, [this] { Esconder(m_config.fecharVoltaParaBaixo); });
    // The band closes the panel only when faixaFecha is set, as it is for Senha.
    if (config.faixaFecha)
        connect(m_faixa, &TClickLabel::clicked, this, [this] { Esconder(m_config.fecharVoltaParaBaixo); });
}

TAviso *TAviso::Atualizacao(QWidget *host)
{
    Config c;
    c.nome = QStringLiteral("Rct_atualizacao");
    c.seta = QStringLiteral("Img_atualizacao_seta");
    c.setaSvg = QStringLiteral(":/assets/inicio/seta_atualizacao.svg");
    c.titulo = QStringLiteral("Nova versão disponível");
    c.texto = QStringLiteral("Clique no botão abaixo para receber a nova atualização para seu aplicativo.");
    c.faixa = QStringLiteral("Rct_atualizacao_botao");
    c.faixaTexto = QStringLiteral("ATUALIZAR AGORA");
    c.faixaCor = QColor(Theme::UpdateBand);
    c.fechar = QStringLiteral("Img_cancelar");
    c.setaDestino = 50;
    c.faixaEscurece = true;
    c.fecharVoltaParaBaixo = false; // the update panel keeps its place when closed
    auto *aviso = new TAviso(c, host);
    // The panel stays up after the download page opens.
    connect(aviso->faixa(), &TClickLabel::clicked, aviso,
        [aviso] { tUrlOpen::Open(QString::fromLatin1(zn4::config::updateUrl), aviso); });
    return aviso;
}

TAviso *TAviso::Senha(QWidget *host)
{
    Config c;
    c.nome = QStringLiteral("Rct_senha");
    c.seta = QStringLiteral("Img_senha_seta");
    c.setaSvg = QStringLiteral(":/assets/inicio/seta_email.svg");
    c.titulo = QStringLiteral("Novo e-mail enviado");
    c.texto = QStringLiteral("Foi enviada uma senha para o seu endereço de e-mail. Por favor, verifique se o "
                             "e-mail foi direcionado para a pasta de spam.");
    c.faixa = QStringLiteral("Rct_senha_enviar");
    c.faixaTexto
        = QStringLiteral("Se você não recebeu a senha, por favor, entre em contato conosco pelo e-mail\n")
        + QString::fromLatin1(zn4::config::supportEmail);
    c.faixaCor = QColor(Theme::BrandDark);
    c.faixaAltura = 90;
    c.fechar = QStringLiteral("Img_senha_cancelar");
    c.faixaFecha = true;
    return new TAviso(c, host);
}

TAviso *TAviso::Email(QWidget *host)
{
    Config c;
    c.nome = QStringLiteral("Rct_email");
    c.seta = QStringLiteral("Img_email_seta");
    c.setaSvg = QStringLiteral(":/assets/inicio/seta_conta.svg");
    c.titulo = QStringLiteral("E-mail não cadastrado");
    c.texto
        = QStringLiteral("Verifique se o e-mail digitado está correto. Para criar uma nova conta, clique no "
                         "botão abaixo.");
    c.faixa = QStringLiteral("Rct_email_cadastrar");
    c.faixaTexto = QStringLiteral("Clique aqui para criar sua conta");
    c.faixaCor = QColor(Theme::Brand);
    c.fechar = QStringLiteral("Img_email_cancelar");
    c.faixaEscurece = true;
    return new TAviso(c, host);
}

TAviso::~TAviso()
{
    // The group was started with DeleteWhenStopped, so stopping it here also deletes it.
    if (m_animacao)
        m_animacao->stop();
}

int TAviso::margemEscondida() const
{
    // Without a parent widget, the panel's own height is used instead.
    return parentWidget() ? parentWidget()->height() + Theme::NoticeHiddenBelow
                          : height() + Theme::NoticeHiddenBelow;
}

void TAviso::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // Example at width 400: the title runs from x 24 with width 352, and the text from x 30 with
    // width 340. The band is pinned to the bottom edge at its configured height, and the close
    // icon sits 16 pixels from the top and the right.
    m_circulo->move((w - Theme::NoticeCircleSize) / 2, 80);
    const int yTitulo = 80 + Theme::NoticeCircleSize + 30;
    m_titulo->setGeometry(24, yTitulo, w - 48, 64);
    m_texto->setGeometry(30, yTitulo + 70, w - 60, 130);
    m_faixa->setGeometry(0, height() - m_config.faixaAltura, w, m_config.faixaAltura);
    m_fechar->setGeometry(w - 52, 16, 36, 36);
}

void TAviso::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(Theme::White));
    // The circular picture behind the arrow.
    const QRectF c(m_circulo->geometry());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Theme::Band));
    // The outer disc fills the circle's geometry. The inner disc is inset by 28 pixels on every
    // side.
    p.drawEllipse(c);
    p.setBrush(QColor(Theme::BrandPale));
    p.drawEllipse(c.adjusted(28, 28, -28, -28));
}

bool TAviso::animando() const
{
    return m_animacao && m_animacao->state() == QAbstractAnimation::Running;
}

void TAviso::Mostrar()
{
    // The previous group is stopped so that two groups never drive the same properties at once.
    if (m_animacao)
        m_animacao->stop();
    show();
    // The arrow is reset to the top of the circle so that it drops to setaDestino each time the
    // panel is shown.
    m_seta->move(m_seta->x(), 0);
    for (TClickLabel *parte : { m_seta, m_titulo, m_texto, m_faixa })
        parte->setOpacity(0.0);
    raise();

    // With animations disabled, every part jumps straight to its final state.
    if (!TAnimations::enabled()) {
        setTopMargin(0);
        m_seta->move(m_seta->x(), m_config.setaDestino);
        for (TClickLabel *parte : { m_seta, m_titulo, m_texto, m_faixa })
            parte->setOpacity(1.0);
        return;
    }

    auto *grupo = new QParallelAnimationGroup(this);
    // Timeline in milliseconds: the margin moves over 0–800, the arrow fades in over 900–1300 and
    // drops over 1000–1500, the title fades in over 1300–2000, the text over 1600–2300, and the
    // band over 1900–2600.
    grupo->addAnimation(animar(this, "topMargin", 0, 800, 0, QEasingCurve::InOutCirc));
    grupo->addAnimation(
        animar(m_seta, "pos", QPoint(m_seta->x(), m_config.setaDestino), 500, 1000, QEasingCurve::OutBack));
    grupo->addAnimation(animar(m_seta, "opacity", 1.0, 400, 900, QEasingCurve::Linear));
    grupo->addAnimation(animar(m_titulo, "opacity", 1.0, 700, 1300, QEasingCurve::Linear));
    grupo->addAnimation(animar(m_texto, "opacity", 1.0, 700, 1600, QEasingCurve::Linear));
    grupo->addAnimation(animar(m_faixa, "opacity", 1.0, 700, 1900, QEasingCurve::Linear));
    m_animacao = grupo;
    grupo->start(QAbstractAnimation::DeleteWhenStopped);
}

void TAviso::Esconder(bool voltarParaBaixo)
{
    if (m_animacao)
        m_animacao->stop();
    hide();
    // When the margin is not reset, it stays at its last value, which is 0 after a full show. The
    // next Mostrar then animates from 0 to 0, so the panel reappears in place, as the update panel
    // does.
    if (voltarParaBaixo)
        setTopMargin(margemEscondida());
}

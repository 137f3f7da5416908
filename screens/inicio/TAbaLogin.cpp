/*
 * Builds the start screen's login tab and reports user actions as signals, leaving every decision
 * to the start screen. The constructor builds a centred block and then a fixed-height footer.
 * buildAcesso and buildConectado must run in that order, between the two stretches of
 * Lyt_tab2_margem, because each appends its rows to that layout. The tab keeps no state of its
 * own: the stay-connected state is whether the tick image is hidden, and the refusal text is the
 * tag string of the login block. ordenaFoco is meant to be called once the tab is inside its
 * window.
 */
#include "TAbaLogin.h"

#include "TControleInicio.h"

#include "TClickLabel.h"
#include "TInicioPecas.h"
#include "Theme.h"
#include "edicao/TFrm_edicao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zn4::inicio;

TAbaLogin::TAbaLogin(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab_senha"));
    pintarFundo(this, QColor(Theme::White));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(0);

    // The login block, centred in what lies above its bottom margin.
    auto *centro = new QWidget(this);
    // Kept as a member so the build methods can append to it and setMargemInferior can later
    // change only its bottom margin.
    Lyt_tab2_margem = new QVBoxLayout(centro);
    Lyt_tab2_margem->setContentsMargins(40, 0, 40, Theme::LoginBottomMargin);
    Lyt_tab2_margem->setSpacing(0);
    // This stretch and the one added after the login rows share the spare height equally, which
    // centres the block in the space above its bottom margin.
    Lyt_tab2_margem->addStretch(1);

    auto *logo = new TClickLabel(centro);
    logo->setObjectName(QStringLiteral("Img_tab2_logo"));
    logo->setSvg(QStringLiteral(":/assets/inicio/logo.svg"));
    logo->setFixedSize(96, 96);
    // Nothing is connected to the logo's click, so it shows the plain arrow cursor instead of a
    // link cursor.
    logo->setCursor(Qt::ArrowCursor);
    Lyt_tab2_margem->addWidget(logo, 0, Qt::AlignHCenter);
    Lyt_tab2_margem->addSpacing(6);
    Lyt_tab2_margem->addWidget(rotulo(QStringLiteral("Lbl_tab2_zn4"), QStringLiteral("ZN4 VAVOZO"), 12,
        QColor(Theme::BrandLight), centro, Qt::AlignCenter, true));
    Lyt_tab2_margem->addWidget(rotulo(QStringLiteral("Lbl_tab2_titulo"), QStringLiteral("Acesso ao Sistema"),
        24, QColor(Theme::Brand), centro, Qt::AlignCenter, true));
    Lyt_tab2_margem->addSpacing(8);
    auto *aviso = rotulo(QStringLiteral("Lbl_tab2_aviso"),
        QStringLiteral("TRIBUTAÇÃO RESTRITA AO ESTADO DE \"SÃO PAULO\" DESTINADO AO SEGMENTO "
                       "ALIMENTÍCIO."),
        11, QColor(Theme::Value), centro);
    // Wrapping lets the long notice break across lines within the 40-pixel side margins instead of
    // widening the tab.
    aviso->setWordWrap(true);
    Lyt_tab2_margem->addWidget(aviso);
    Lyt_tab2_margem->addSpacing(18);

    buildAcesso(centro);
    buildConectado(centro);
    Lyt_tab2_margem->addStretch(1);
    // Stretch 1 gives the centre all the leftover height, so the footer below stays at its fixed
    // 48 pixels.
    v->addWidget(centro, 1);
    buildRodape(v);
}

void TAbaLogin::buildAcesso(QWidget *centro)
{
    Lyt_tab2_acesso = new QWidget(centro);
    Lyt_tab2_acesso->setObjectName(QStringLiteral("Lyt_tab2_acesso"));
    auto *acesso = new QVBoxLayout(Lyt_tab2_acesso);
    acesso->setContentsMargins(0, 0, 0, 0);
    acesso->setSpacing(10);
    const QString caixa
        = Theme::editBoxStyle(QStringLiteral("QLineEdit"), Theme::FieldBorder, Theme::Brand, 2, 0, 12, 16);
    Edt_tab2_usuario = new QLineEdit(Lyt_tab2_acesso);
    Edt_tab2_usuario->setObjectName(QStringLiteral("Edt_tab2_usuario"));
    Edt_tab2_usuario->setPlaceholderText(QStringLiteral("E-mail"));
    Edt_tab2_usuario->setAccessibleName(QStringLiteral("E-mail"));
    // These are hints for on-screen keyboards only and enforce nothing; the textEdited handler
    // below does the lower-casing.
    Edt_tab2_usuario->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhPreferLowercase);
    Edt_tab2_usuario->setFixedHeight(46);
    Edt_tab2_usuario->setStyleSheet(caixa);
    Edt_tab2_senha = new QLineEdit(Lyt_tab2_acesso);
    Edt_tab2_senha->setObjectName(QStringLiteral("Edt_tab2_senha"));
    Edt_tab2_senha->setPlaceholderText(QStringLiteral("Senha"));
    Edt_tab2_senha->setAccessibleName(QStringLiteral("Senha"));
    Edt_tab2_senha->setEchoMode(QLineEdit::Password);
    Edt_tab2_senha->setFixedHeight(46);
    Edt_tab2_senha->setStyleSheet(caixa);
    Sbt_tab2_acessar = new QPushButton(QStringLiteral("ACESSAR"), Lyt_tab2_acesso);
    Sbt_tab2_acessar->setObjectName(QStringLiteral("Sbt_tab2_acessar"));
    Sbt_tab2_acessar->setAccessibleName(QStringLiteral("Acessar"));
    Sbt_tab2_acessar->setFixedHeight(48);
    Sbt_tab2_acessar->setCursor(Qt::PointingHandCursor);
    Sbt_tab2_acessar->setStyleSheet(Theme::buttonStyle(Theme::BrandDark, Theme::Brand, 17));
    acesso->addWidget(Edt_tab2_usuario);
    acesso->addWidget(Edt_tab2_senha);
    acesso->addSpacing(4);
    acesso->addWidget(Sbt_tab2_acessar);
    Lyt_tab2_margem->addWidget(Lyt_tab2_acesso);
    Lyt_tab2_margem->addSpacing(14);

    // The button's clicked signal is forwarded straight to the acessar signal, and the start
    // screen handles the sign-in.
    connect(Sbt_tab2_acessar, &QPushButton::clicked, this, &TAbaLogin::acessar);
    // Enter in the e-mail box moves on to the password when it is empty; Enter in the
    // password box signs in.
    connect(Edt_tab2_usuario, &QLineEdit::returnPressed, this, [this] {
        // With both boxes filled, Enter in the e-mail box signs in immediately instead of moving
        // focus.
        if (Edt_tab2_senha->text().isEmpty())
            Edt_tab2_senha->setFocus();
        else
            emit acessar();
    });
    connect(Edt_tab2_senha, &QLineEdit::returnPressed, this, &TAbaLogin::acessar);
    // Typed letters become lower case.
    connect(Edt_tab2_usuario, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString baixo = t.toLower();
        if (baixo != t) {
            // setText moves the cursor to the end, so the old position is restored. For example,
            // typing "A" into "jo|o" gives "joAo" with the cursor at 3; after lowering, the text
            // is "joao" and the cursor is still at 3.
            const int pos = Edt_tab2_usuario->cursorPosition();
            Edt_tab2_usuario->setText(baixo);
            Edt_tab2_usuario->setCursorPosition(pos);
        }
    });
}

void TAbaLogin::buildConectado(QWidget *centro)
{
    // Stay-connected toggle: exactly one of the two boxes is visible.
    auto *conectado = new QHBoxLayout;
    conectado->setSpacing(8);
    Img_tab2_conectado_sim
        = icone(QStringLiteral("Img_tab2_conectado_sim"), QStringLiteral(":/assets/inicio/check_sim.svg"),
            QStringLiteral("Mantenha-me Conectado: ligado"), 24, centro);
    Img_tab2_conectado_nao
        = icone(QStringLiteral("Img_tab2_conectado_nao"), QStringLiteral(":/assets/inicio/check_nao.svg"),
            QStringLiteral("Mantenha-me Conectado: desligado"), 24, centro);
    // The toggle starts off, with only the empty box showing.
    Img_tab2_conectado_sim->hide();
    Lbl_tab2_conectado = link(QStringLiteral("Lbl_tab2_conectado"), QStringLiteral("Mantenha-me Conectado"),
        14, QColor(Theme::Value), centro);
    Lbl_tab2_conectado->setFocusPolicy(Qt::NoFocus);
    conectado->addStretch(1);
    conectado->addWidget(Img_tab2_conectado_sim);
    conectado->addWidget(Img_tab2_conectado_nao);
    conectado->addWidget(Lbl_tab2_conectado);
    conectado->addStretch(1);
    Lyt_tab2_margem->addLayout(conectado);
    // Any of the three parts emits conectadoClicado. The tab does not flip the toggle itself; that
    // happens only when setConectado is called.
    for (TClickLabel *alvo : { Img_tab2_conectado_sim, Img_tab2_conectado_nao, Lbl_tab2_conectado })
        connect(alvo, &TClickLabel::clicked, this, &TAbaLogin::conectadoClicado);
}

void TAbaLogin::buildRodape(QVBoxLayout *v)
{
    // Foot: version, account link, settings button.
    auto *rodape = new QHBoxLayout;
    rodape->setContentsMargins(16, 0, 12, 0);
    // The version text stays empty until setVersao is called.
    Lbl_tab2_versao = rotulo(QStringLiteral("Lbl_tab2_versao"), QString(), 12, QColor(Theme::Value), this,
        Qt::AlignLeft | Qt::AlignVCenter);
    Lbl_tab2_criarconta = link(QStringLiteral("Lbl_tab2_criarconta"), QStringLiteral("Criar minha conta"), 15,
        QColor(Theme::Brand), this);
    QFont sub = Lbl_tab2_criarconta->font();
    sub.setUnderline(true);
    sub.setBold(true);
    Lbl_tab2_criarconta->setFont(sub);
    Lbl_tab2_criarconta->setAlignment(Qt::AlignCenter);
    Sbt_tab2_configuracoes = icone(QStringLiteral("Sbt_tab2_configuracoes"),
        QStringLiteral(":/assets/inicio/engrenagem.svg"), QStringLiteral("Configurações"), 40, this);
    Sbt_tab2_configuracoes->setContentsMargins(6, 6, 6, 6);
    // The three columns have equal stretch, so the account link stays centred whatever the width
    // of the version text. The inner stretch pushes the settings icon to the right edge.
    rodape->addWidget(Lbl_tab2_versao, 1);
    rodape->addWidget(Lbl_tab2_criarconta, 1);
    auto *direita = new QHBoxLayout;
    direita->addStretch(1);
    direita->addWidget(Sbt_tab2_configuracoes);
    rodape->addLayout(direita, 1);
    auto *rodapeW = new QWidget(this);
    rodapeW->setFixedHeight(48);
    rodapeW->setLayout(rodape);
    v->addWidget(rodapeW);
    connect(Lbl_tab2_criarconta, &TClickLabel::clicked, this, &TAbaLogin::criarConta);
    connect(Sbt_tab2_configuracoes, &TClickLabel::clicked, this, &TAbaLogin::configuracoes);
}

void TAbaLogin::ordenaFoco()
{
    // setTabOrder needs both widgets in the same window, which is why this runs separately from
    // the constructor.
    setTabOrder(Edt_tab2_usuario, Edt_tab2_senha);
    setTabOrder(Edt_tab2_senha, Sbt_tab2_acessar);
}

void TAbaLogin::focaPrimeiroVazio()
{
    // Focus goes to the password box only when the e-mail box is filled and the password box is
    // empty. An empty e-mail box, or two filled boxes, sends focus to the e-mail box.
    if (Edt_tab2_usuario->text().isEmpty() || !Edt_tab2_senha->text().isEmpty())
        Edt_tab2_usuario->setFocus();
    else
        Edt_tab2_senha->setFocus();
}

bool TAbaLogin::temFoco() const
{
    return Edt_tab2_usuario->hasFocus() || Edt_tab2_senha->hasFocus();
}

bool TAbaLogin::conectado() const
{
    // isHidden reflects the widget's own flag. isVisible would return false for both images
    // whenever the tab itself is not shown.
    return !Img_tab2_conectado_sim->isHidden();
}

void TAbaLogin::setConectado(bool on)
{
    Img_tab2_conectado_sim->setVisible(on);
    Img_tab2_conectado_nao->setVisible(!on);
}

QString TAbaLogin::recusa() const
{
    return zn4TagString(Lyt_tab2_acesso);
}

void TAbaLogin::setRecusa(const QString &texto)
{
    zn4SetTagString(Lyt_tab2_acesso, texto);
}

void TAbaLogin::setVersao(const QString &texto)
{
    Lbl_tab2_versao->setText(texto);
}

void TAbaLogin::setConfiguracoesVisivel(bool visivel)
{
    Sbt_tab2_configuracoes->setVisible(visivel);
}

QObject *TAbaLogin::botaoConfiguracoes() const
{
    return Sbt_tab2_configuracoes;
}

void TAbaLogin::setMargemInferior(int margem)
{
    // Keeps the 40-pixel sides and the zero top margin, replacing only the bottom.
    QMargins m = Lyt_tab2_margem->contentsMargins();
    m.setBottom(margem);
    Lyt_tab2_margem->setContentsMargins(m);
}

void TAbaLogin::mostraEmailLembrado()
{
    // Putting the cursor at 0 shows the start of a long address, since setText leaves the cursor
    // at the end. Because setText does not emit textEdited, the text is not lower-cased here.
    Edt_tab2_usuario->setText(TControleInicio::emailLembrado());
    Edt_tab2_usuario->setCursorPosition(0);
}

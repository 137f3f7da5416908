/*
 * Builds the account tab: a header with a back button and a hidden save button, a scrollable form
 * (the rows, the contract, the save button, the disconnect link and an error line) and two version
 * lines at the foot. Saving is handed to TGravacaoConta, which receives both save clicks and the
 * rows' validation errors; its gravado signal is re-emitted by the tab. modoCriar and
 * modoAtualizar switch the form between creating and updating an account, and abreParaEditar then
 * adjusts the e-mail and password rows. Most of the value methods pass straight through to the
 * rows.
 */
#include "TAbaConta.h"

#include "TKeyboardNavigation.h"

#include "TClickLabel.h"
#include "TContratoConta.h"
#include "TControleInicio.h"
#include "TGravacaoConta.h"
#include "TInicioPecas.h"
#include "TLinhasConta.h"
#include "TUsuario.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace zn4::inicio;

TAbaConta::TAbaConta(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab_configuracoes"));
    pintarFundo(this, QColor(Theme::White));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 4);
    v->setSpacing(0);
    // The saving object has to exist before the header and the form are built, because both
    // connect their buttons to it.
    m_gravacao = new TGravacaoConta(this);
    connect(m_gravacao, &TGravacaoConta::gravado, this, &TAbaConta::gravado);
    buildCabecalho(v);
    buildFormulario(v);

    // The version lines at the foot.
    Lbl_tab3_versao = rotulo(QStringLiteral("Lbl_tab3_versao"), QString(), 11, QColor(Theme::Value), this);
    Lbl_tab3_sistema = rotulo(QStringLiteral("Lbl_tab3_sistema"), QString(), 11, QColor(Theme::Value), this);
    v->addWidget(Lbl_tab3_versao);
    v->addWidget(Lbl_tab3_sistema);
    // Tab starts at the header's back button, then goes down the form.
    TKeyboardNavigation::placeFirst(Sbt_tab3_voltar, this);
}

void TAbaConta::buildCabecalho(QVBoxLayout *v)
{
    auto *cabecalho = new QWidget(this);
    cabecalho->setObjectName(QStringLiteral("Rct_tab3_cabecalho"));
    cabecalho->setFixedHeight(Theme::HeaderHeight);
    pintarFundo(cabecalho, QColor(Theme::Brand));
    auto *h = new QHBoxLayout(cabecalho);
    h->setContentsMargins(6, 0, 6, 0);
    Sbt_tab3_voltar = icone(QStringLiteral("Sbt_tab3_voltar"), QStringLiteral(":/assets/inicio/voltar.svg"),
        QStringLiteral("Voltar"), 48, cabecalho);
    Sbt_tab3_voltar->setContentsMargins(10, 10, 10, 10);
    auto *meio = new QVBoxLayout;
    meio->setContentsMargins(0, 6, 0, 6);
    meio->setSpacing(0);
    Lbl_tab3_zn4 = rotulo(QStringLiteral("Lbl_tab3_zn4"), QStringLiteral("ZN4 VAVOZO"), 10,
        QColor(Theme::BrandLight), cabecalho, Qt::AlignCenter, true);
    Lbl_tab3_titulo
        = rotulo(QStringLiteral("Lbl_tab3_titulo"), QString(), 20, QColor(Theme::White), cabecalho);
    meio->addWidget(Lbl_tab3_zn4);
    meio->addWidget(Lbl_tab3_titulo);
    Sbt_tab3_salvar = icone(QStringLiteral("Sbt_tab3_salvar"), QStringLiteral(":/assets/inicio/salvar.svg"),
        QStringLiteral("Salvar"), 48, cabecalho);
    Sbt_tab3_salvar->setContentsMargins(10, 10, 10, 10);
    Sbt_tab3_salvar->setVisible(false);
    auto *espaco = new QWidget(cabecalho);
    // The 48-pixel spacer on the right matches the back button on the left, which keeps the title
    // centred while the save button is hidden.
    espaco->setFixedSize(48, 48);
    h->addWidget(Sbt_tab3_voltar);
    h->addLayout(meio, 1);
    h->addWidget(Sbt_tab3_salvar);
    h->addWidget(espaco);
    v->addWidget(cabecalho);
    connect(Sbt_tab3_voltar, &TClickLabel::clicked, this, &TAbaConta::voltar);
    // The header's save button and the form's save button lead to the same handler.
    connect(Sbt_tab3_salvar, &TClickLabel::clicked, m_gravacao, &TGravacaoConta::Sbt_tab3_salvarClick);
}

void TAbaConta::buildFormulario(QVBoxLayout *v)
{
    // The form, in a vertical scroll box.
    Vsb_tab3 = new QScrollArea(this);
    Vsb_tab3->setObjectName(QStringLiteral("Vsb_tab3"));
    Vsb_tab3->setFrameShape(QFrame::NoFrame);
    Vsb_tab3->setWidgetResizable(true);
    Vsb_tab3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Vsb_tab3->setFocusPolicy(Qt::NoFocus); // Tab goes to the rows; the area scrolls to them
    Vsb_tab3->setStyleSheet(Theme::scrollBarStyle(Theme::FieldBorder));
    // The form joins its scroll box when the tab is first shown (see showEvent): placing it
    // lays the whole form out, which the start screen need not wait for.
    Lyt_tab3_cadastro = new QWidget(this);
    Lyt_tab3_cadastro->hide();
    Lyt_tab3_cadastro->setObjectName(QStringLiteral("Lyt_tab3_cadastro"));
    pintarFundo(Lyt_tab3_cadastro, QColor(Theme::White));
    auto *form = new QVBoxLayout(Lyt_tab3_cadastro);
    form->setContentsMargins(20, 10, 20, 10);
    form->setSpacing(0);

    Lyt_tab3_config = new TLinhasConta(Lyt_tab3_cadastro);
    form->addWidget(Lyt_tab3_config);
    // The rows' choice requests are re-emitted by the tab, while their validation errors go
    // straight to the saving object.
    connect(Lyt_tab3_config, &TLinhasConta::escolher, this, &TAbaConta::escolher);
    connect(Lyt_tab3_config, &TLinhasConta::invalido, m_gravacao, &TGravacaoConta::Erro);
    Lyt_contrato = new TContratoConta(Lyt_tab3_cadastro);
    form->addWidget(Lyt_contrato);
    buildGravar(form);

    // The link is shown only in update mode, and faltando reads its visibility to tell the two
    // modes apart.
    Lbl_tab3_desconectar = link(QStringLiteral("Lbl_tab3_desconectar"), QStringLiteral("Desconectar Usuário"),
        14, QColor(Theme::Danger), Lyt_tab3_cadastro);
    Lbl_tab3_desconectar->setAlignment(Qt::AlignCenter);
    form->addWidget(Lbl_tab3_desconectar, 0, Qt::AlignHCenter);
    Lbl_tab3_erro
        = rotulo(QStringLiteral("Lbl_tab3_erro"), QString(), 12, QColor(Theme::Danger), Lyt_tab3_cadastro);
    Lbl_tab3_erro->setWordWrap(true);
    form->addSpacing(6);
    form->addWidget(Lbl_tab3_erro);
    form->addStretch(1);
    // Stretch 1 gives the scroll area all the height between the header and the version lines.
    v->addWidget(Vsb_tab3, 1);
    connect(Lbl_tab3_desconectar, &TClickLabel::clicked, this, &TAbaConta::desconectar);
}

void TAbaConta::buildGravar(QVBoxLayout *form)
{
    Sbt_tab3_gravar = new QPushButton(Lyt_tab3_cadastro);
    Sbt_tab3_gravar->setObjectName(QStringLiteral("Sbt_tab3_gravar"));
    // Opening the form sets CADASTRAR or ATUALIZAR; until then it still says what it does.
    Sbt_tab3_gravar->setText(QStringLiteral("CADASTRAR"));
    Sbt_tab3_gravar->setFixedHeight(52);
    Sbt_tab3_gravar->setCursor(Qt::PointingHandCursor);
    Sbt_tab3_gravar->setStyleSheet(Theme::buttonStyle(Theme::BrandDark, Theme::Brand, 18, 24));
    // Both icons are created here at the button's left; each mode shows one of them and hides the
    // other. Being transparent to the mouse, a click on an icon reaches the button.
    auto *iconesGravar = new QHBoxLayout(Sbt_tab3_gravar);
    iconesGravar->setContentsMargins(18, 0, 0, 0);
    for (const auto &[nome, svg] :
        { std::pair { QStringLiteral("Img_tab3_cadastrar"), QStringLiteral(":/assets/inicio/cadastrar.svg") },
            std::pair {
                QStringLiteral("Img_tab3_atualizar"), QStringLiteral(":/assets/inicio/atualizar.svg") } }) {
        auto *i = new QLabel(Sbt_tab3_gravar);
        i->setObjectName(nome);
        i->setPixmap(zn4SvgPixmap(svg, QSize(26, 26), 2.0));
        i->setFixedSize(26, 26);
        i->setAttribute(Qt::WA_TransparentForMouseEvents);
        iconesGravar->addWidget(i);
    }
    iconesGravar->addStretch(1);
    form->addSpacing(14);
    form->addWidget(Sbt_tab3_gravar);
    form->addSpacing(14);
    connect(Sbt_tab3_gravar, &QPushButton::clicked, m_gravacao, &TGravacaoConta::Sbt_tab3_salvarClick);
}

void TAbaConta::showEvent(QShowEvent *event)
{
    // The form is placed only on the first show; afterwards the scroll area already holds it.
    if (!Vsb_tab3->widget())
        Vsb_tab3->setWidget(Lyt_tab3_cadastro);
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------------------------------
// Modes

void TAbaConta::modoCriar()
{
    // Create mode: the contract is shown, which is what modoCriacao reads, the e-mail becomes
    // editable, the password row is hidden and the rows are cleared. The view also scrolls back to
    // the top.
    Lbl_tab3_titulo->setText(QStringLiteral("Criar Conta"));
    Lbl_tab3_desconectar->hide();
    Lyt_contrato->show();
    Lyt_tab3_config->setFixedHeight(Theme::AccountListHeightCreate);
    Lyt_tab3_cadastro->setMinimumHeight(Theme::AccountFormHeight);
    // These lookups depend on the object names given in buildGravar; if those names change, the
    // lookups find nothing.
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_cadastrar"))->show();
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_atualizar"))->hide();
    Sbt_tab3_gravar->setText(QStringLiteral("CADASTRAR"));
    Lyt_tab3_config->setEmailEditavel(true);
    Lyt_tab3_config->setLinhaSenhaVisivel(false);
    Lyt_tab3_config->limpa();
    // The refresh's "e-mail not registered" means nothing to someone creating an account.
    Lbl_tab3_erro->clear();
    Vsb_tab3->verticalScrollBar()->setValue(0);
}

void TAbaConta::modoAtualizar()
{
    // Leaves the e-mail editability, the password row and the rows' contents alone; abreParaEditar
    // and preenche set those.
    Lbl_tab3_titulo->setText(QStringLiteral("Configurações"));
    Lbl_tab3_desconectar->show();
    Lyt_contrato->hide();
    Lyt_tab3_config->setFixedHeight(Theme::AccountListHeightUpdate);
    Lyt_tab3_cadastro->setMinimumHeight(Theme::AccountFormHeight);
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_cadastrar"))->hide();
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_atualizar"))->show();
    Sbt_tab3_gravar->setText(QStringLiteral("ATUALIZAR"));
}

void TAbaConta::abreParaEditar(const QString &emailDoLogin)
{
    Vsb_tab3->verticalScrollBar()->setValue(0);
    // An account counts as existing when the rows already hold an e-mail. For a new one, the
    // e-mail typed at login is remembered instead.
    const bool existente = !email().isEmpty();
    if (existente)
        Lyt_tab3_config->setEmailEditavel(false); // an existing account's e-mail cannot change
    else
        TControleInicio::lembraEmail(emailDoLogin);
    Lyt_tab3_config->setLinhaSenhaVisivel(existente);
}

bool TAbaConta::linhaSenhaVisivel() const
{
    return Lyt_tab3_config->linhaSenhaVisivel();
}

bool TAbaConta::modoCriacao() const
{
    // isHidden reflects the explicit show or hide from the mode methods, so the answer does not
    // depend on whether the tab itself is on screen.
    return !Lyt_contrato->isHidden();
}

// ---------------------------------------------------------------------------------------
// Values

void TAbaConta::liga(TFancyDialog *dialogo, TControleInicio *controle)
{
    m_gravacao->liga(dialogo, controle);
}

void TAbaConta::preenche(TMemTable usuario, const QString &codigoAparelho)
{
    Lyt_tab3_config->preenche(std::move(usuario), codigoAparelho);
}

TActionSheet *TAbaConta::criaMenu(QWidget *host, TEscolhaConta qual)
{
    // The menu's choice is written back into the rows under the same qual that opened it.
    return criaMenuConta(
        host, qual, [this, qual](const QString &texto) { Lyt_tab3_config->setEscolha(qual, texto); });
}

QString TAbaConta::faltando() const
{
    // The contract check applies only while the disconnect link is hidden, that is in create mode,
    // and it is reported before anything the rows are missing.
    if (!Lyt_contrato->aceito() && Lbl_tab3_desconectar->isHidden())
        return QStringLiteral("Concorda com os Termos e Política de Privacidade precisa estar selecionado.");
    return Lyt_tab3_config->faltando();
}

TUsuario TAbaConta::usuario() const
{
    // A new account gets its password from the server.
    return Lyt_tab3_config->usuario(!modoCriacao());
}

QString TAbaConta::email() const
{
    return Lyt_tab3_config->email();
}

void TAbaConta::limpaEmail()
{
    Lyt_tab3_config->limpaEmail();
}

void TAbaConta::setErro(const QString &texto)
{
    Lbl_tab3_erro->setText(texto);
}

void TAbaConta::setPermissoes(const QString &texto)
{
    Lyt_tab3_config->setPermissoes(texto);
}

void TAbaConta::setVersao(const QString &texto)
{
    Lbl_tab3_versao->setText(texto);
}

void TAbaConta::setSistema(const QString &texto)
{
    Lbl_tab3_sistema->setText(texto);
}

QString TAbaConta::versao() const
{
    return Lbl_tab3_versao->text();
}

QString TAbaConta::sistema() const
{
    return Lbl_tab3_sistema->text();
}

QObject *TAbaConta::botaoVoltar() const
{
    return Sbt_tab3_voltar;
}

QObject *TAbaConta::linkDesconectar() const
{
    return Lbl_tab3_desconectar;
}

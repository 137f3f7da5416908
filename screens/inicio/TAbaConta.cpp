#include "TAbaConta.h"

#include "TKeyboardNavigation.h"

#include "TActionSheet.h"
#include "TClickLabel.h"
#include "TControleInicio.h"
#include "TFancyDialog.h"
#include "TInicioPecas.h"
#include "TLinhaConta.h"
#include "TLoading.h"
#include "TUsuario.h"
#include "TValidacao.h"
#include "Theme.h"
#include "edicao/TFrm_edicao.h"
#include "tUrlOpen.h"
#include "zn4_config.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace zn4::inicio;

namespace {

// A row's value: a long text ends in an ellipsis instead of running under the edit icon.
class TRotuloLinha : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

} // namespace

TAbaConta::TAbaConta(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab_configuracoes"));
    pintarFundo(this, QColor(Theme::White));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 4);
    v->setSpacing(0);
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
    espaco->setFixedSize(48, 48);
    h->addWidget(Sbt_tab3_voltar);
    h->addLayout(meio, 1);
    h->addWidget(Sbt_tab3_salvar);
    h->addWidget(espaco);
    v->addWidget(cabecalho);
    connect(Sbt_tab3_voltar, &TClickLabel::clicked, this, &TAbaConta::voltar);
    connect(Sbt_tab3_salvar, &TClickLabel::clicked, this, [this] { Sbt_tab3_salvarClick(); });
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

    Lyt_tab3_config = new QWidget(Lyt_tab3_cadastro);
    Lyt_tab3_config->setObjectName(QStringLiteral("Lyt_tab3_config"));
    auto *lista = new QVBoxLayout(Lyt_tab3_config);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->setSpacing(4);
    buildLinhas(lista);
    lista->addStretch(1);
    form->addWidget(Lyt_tab3_config);

    buildContrato(form);
    buildGravar(form);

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
    connect(Sbt_tab3_gravar, &QPushButton::clicked, this, [this] { Sbt_tab3_salvarClick(); });
}

void TAbaConta::buildLinhas(QVBoxLayout *lista)
{
    struct Linha
    {
        QString titulo, campo;
        QLabel **valor;
        TClickLabel **imagem;
        bool menu;
    };
    const Linha linhas[] = {
        { QStringLiteral("E-mail:"), QStringLiteral("email"), &Lbl_tab3_email, &Img_tab3_email, false },
        { QStringLiteral("Usuário:"), QStringLiteral("usuario"), &Lbl_tab3_usuario, &Img_tab3_usuario,
            false },
        { QStringLiteral("Senha:"), QStringLiteral("senha"), &Lbl_tab3_senha, &Img_tab3_senha, false },
        { QStringLiteral("Celular"), QStringLiteral("celular"), &Lbl_tab3_celular, &Img_tab3_celular, false },
        { QStringLiteral("Empresa:"), QStringLiteral("empresa"), &Lbl_tab3_empresa, &Img_tab3_empresa,
            false },
        { QStringLiteral("Segmento:"), QStringLiteral("ramo"), &Lbl_tab3_ramo, &Img_tab3_ramo, true },
        { QStringLiteral("Regime:"), QStringLiteral("regime"), &Lbl_tab3_regime, &Img_tab3_regime, true },
        { QStringLiteral("Origem:"), QStringLiteral("origem"), &Lbl_tab3_origem, &Img_tab3_origem, true },
        { QStringLiteral("CEP:"), QStringLiteral("cep"), &Lbl_tab3_cep, &Img_tab3_cep, false },
    };
    for (const Linha &l : linhas) {
        auto *linha = new TLinhaConta(Lyt_tab3_config);
        linha->setObjectName(QStringLiteral("Lyt_tab3_linha_") + l.campo);
        linha->setFixedHeight(Theme::AccountRowHeight + 5);
        auto *g = new QHBoxLayout(linha);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(8);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(0);
        textos->setContentsMargins(0, 0, 0, 0);
        auto *titulo = rotulo(QStringLiteral("Lbl_tab3_titulo_") + l.campo, l.titulo, 12,
            QColor(Theme::Brand), linha, Qt::AlignLeft | Qt::AlignBottom, true);
        auto *valor = new TRotuloLinha(linha);
        valor->setObjectName(QStringLiteral("Lbl_tab3_") + l.campo);
        valor->setFont(fonte(15));
        valor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette pv = valor->palette();
        pv.setColor(QPalette::WindowText, QColor(Theme::Value));
        valor->setPalette(pv);
        valor->setMinimumWidth(10);
        valor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        textos->addWidget(titulo);
        textos->addWidget(valor);
        auto *separador = new QWidget(linha);
        separador->setFixedHeight(1);
        pintarFundo(separador, QColor(Theme::RowSeparator));
        textos->addWidget(separador);
        g->addLayout(textos, 1);
        auto *img = icone(QStringLiteral("Img_tab3_") + l.campo,
            l.menu ? QStringLiteral(":/assets/inicio/lista.svg")
                   : QStringLiteral(":/assets/inicio/editar.svg"),
            QStringLiteral("Alterar ") + QString(l.titulo).remove(QLatin1Char(':')), 36, linha);
        img->setContentsMargins(6, 6, 6, 6);
        g->addWidget(img);
        linha->setIcone(img); // a click on the row opens what the icon opens
        lista->addWidget(linha);
        *l.valor = valor;
        *l.imagem = img;
        if (l.campo == QLatin1String("senha"))
            Lyt_tab3_linha_senha = linha;
    }
    // The permissions row stays hidden: it only keeps the account's permission text.
    Lbl_tab3_permissoes
        = rotulo(QStringLiteral("Lbl_tab3_permissoes"), QString(), 12, QColor(Theme::Value), Lyt_tab3_config);
    Lbl_tab3_permissoes->hide();
    ligaEditores();
}

void TAbaConta::ligaEditores()
{
    struct Editor
    {
        TClickLabel *icone;
        QLabel *destino;
        TTipoCampo tipo;
        const char *titulo, *prompt, *tam;
        void (TAbaConta::*callback)(QObject *);
    };
    const Editor editores[] = {
        { Img_tab3_usuario, Lbl_tab3_usuario, TTipoCampo::Edit, "Nome", "Informe o Nome", "M40", nullptr },
        { Img_tab3_email, Lbl_tab3_email, TTipoCampo::Edit, "E-mail", "Informe o E-mail", "m100", nullptr },
        { Img_tab3_senha, Lbl_tab3_senha, TTipoCampo::Senha, "Senha", "Informe a Senha", "20",
            &TAbaConta::Mascara_Senha },
        { Img_tab3_celular, Lbl_tab3_celular, TTipoCampo::Edit, "Celular", "Informe o Celular", "20",
            &TAbaConta::Valida_Celular },
        { Img_tab3_empresa, Lbl_tab3_empresa, TTipoCampo::Edit, "Empresa", "Informe o nome da Empresa", "M60",
            nullptr },
        { Img_tab3_cep, Lbl_tab3_cep, TTipoCampo::Edit, "CEP", "Informe o Cep", "10",
            &TAbaConta::Valida_Cep },
    };
    for (const Editor &e : editores) {
        connect(e.icone, &TClickLabel::clicked, this, [this, e] {
            Abrir_Editor(e.destino, int(e.tipo), QString::fromUtf8(e.titulo), QString::fromUtf8(e.prompt),
                QString::fromUtf8(e.tam), e.callback);
        });
    }
    connect(Img_tab3_ramo, &TClickLabel::clicked, this, [this] { emit escolher(Ramo); });
    connect(Img_tab3_regime, &TClickLabel::clicked, this, [this] { emit escolher(Regime); });
    connect(Img_tab3_origem, &TClickLabel::clicked, this, [this] { emit escolher(Origem); });
}

void TAbaConta::buildContrato(QVBoxLayout *form)
{
    Lyt_contrato = new QWidget(Lyt_tab3_cadastro);
    Lyt_contrato->setObjectName(QStringLiteral("Lyt_contrato"));
    auto *v = new QVBoxLayout(Lyt_contrato);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(6);
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    Img_tab3_contrato_nao
        = icone(QStringLiteral("Img_tab3_contrato_nao"), QStringLiteral(":/assets/inicio/check_nao.svg"),
            QStringLiteral("Aceitar os termos"), 22, Lyt_contrato);
    Img_tab3_contrato_sim = icone(QStringLiteral("Img_tab3_contrato_sim"),
        QStringLiteral(":/assets/inicio/check_sim.svg"), QStringLiteral("Termos aceitos"), 22, Lyt_contrato);
    Img_tab3_contrato_sim->hide();
    Lbl_aceito = link(QStringLiteral("Lbl_aceito"), QStringLiteral("Eu li e concordo com os"), 11,
        QColor(Theme::Value), Lyt_contrato);
    Lbl_aceito->setFocusPolicy(Qt::NoFocus);
    Lbl_contrato = link(QStringLiteral("Lbl_contrato"), QStringLiteral("Termos e Política de Privacidade."),
        11, QColor(Theme::Brand), Lyt_contrato);
    QFont f = Lbl_contrato->font();
    f.setUnderline(true);
    Lbl_contrato->setFont(f);
    h->addWidget(Img_tab3_contrato_nao);
    h->addWidget(Img_tab3_contrato_sim);
    h->addWidget(Lbl_aceito);
    h->addWidget(Lbl_contrato);
    h->addStretch(1);
    v->addLayout(h);
    Lbl_inf = rotulo(QStringLiteral("Lbl_inf"),
        QStringLiteral("Asseguramos, como empresa privada e sem vínculo governamental, a precisão das "
                       "informações fiscais em aproximadamente 90%."),
        10, QColor(Theme::Tomato), Lyt_contrato, Qt::AlignLeft | Qt::AlignTop);
    Lbl_inf->setWordWrap(true);
    v->addWidget(Lbl_inf);
    form->addWidget(Lyt_contrato);

    for (TClickLabel *alvo : { Img_tab3_contrato_nao, Img_tab3_contrato_sim, Lbl_aceito })
        connect(alvo, &TClickLabel::clicked, this, [this] { Lbl_aceitoClick(); });
    connect(Lbl_contrato, &TClickLabel::clicked, this,
        [this] { tUrlOpen::Open(QString::fromLatin1(zn4::config::privacyUrl), this); });
}

void TAbaConta::showEvent(QShowEvent *event)
{
    if (!Vsb_tab3->widget())
        Vsb_tab3->setWidget(Lyt_tab3_cadastro);
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------------------------------
// Modes

void TAbaConta::modoCriar()
{
    Lbl_tab3_titulo->setText(QStringLiteral("Criar Conta"));
    Lbl_tab3_desconectar->hide();
    Lyt_contrato->show();
    Lyt_tab3_config->setFixedHeight(Theme::AccountListHeightCreate);
    Lyt_tab3_cadastro->setMinimumHeight(Theme::AccountFormHeight);
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_cadastrar"))->show();
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_atualizar"))->hide();
    Sbt_tab3_gravar->setText(QStringLiteral("CADASTRAR"));
    Img_tab3_email->show();
    Lyt_tab3_linha_senha->hide();
    for (QLabel *l : { Lbl_tab3_email, Lbl_tab3_usuario, Lbl_tab3_celular, Lbl_tab3_empresa, Lbl_tab3_ramo,
             Lbl_tab3_regime, Lbl_tab3_origem, Lbl_tab3_cep })
        l->clear();
    // The refresh's "e-mail not registered" means nothing to someone creating an account.
    Lbl_tab3_erro->clear();
    rolaParaTopo();
}

void TAbaConta::modoAtualizar()
{
    Lbl_tab3_titulo->setText(QStringLiteral("Configurações"));
    Lbl_tab3_desconectar->show();
    Lyt_contrato->hide();
    Lyt_tab3_config->setFixedHeight(Theme::AccountListHeightUpdate);
    Lyt_tab3_cadastro->setMinimumHeight(Theme::AccountFormHeight);
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_cadastrar"))->hide();
    Sbt_tab3_gravar->findChild<QLabel *>(QStringLiteral("Img_tab3_atualizar"))->show();
    Sbt_tab3_gravar->setText(QStringLiteral("ATUALIZAR"));
}

void TAbaConta::rolaParaTopo()
{
    Vsb_tab3->verticalScrollBar()->setValue(0);
}

void TAbaConta::setEmailEditavel(bool editavel)
{
    Img_tab3_email->setVisible(editavel);
}

void TAbaConta::setLinhaSenhaVisivel(bool visivel)
{
    Lyt_tab3_linha_senha->setVisible(visivel);
}

bool TAbaConta::linhaSenhaVisivel() const
{
    return !Lyt_tab3_linha_senha->isHidden();
}

bool TAbaConta::modoCriacao() const
{
    return !Lyt_contrato->isHidden();
}

// ---------------------------------------------------------------------------------------
// Values

void TAbaConta::liga(TFancyDialog *dialogo, TControleInicio *controle)
{
    fancy = dialogo;
    m_controle = controle;
}

void TAbaConta::preenche(TMemTable t, const QString &codigoAparelho)
{
    m_codigoAparelho = codigoAparelho;
    for (QLabel *l : { Lbl_tab3_email, Lbl_tab3_usuario, Lbl_tab3_senha, Lbl_tab3_celular, Lbl_tab3_empresa,
             Lbl_tab3_ramo, Lbl_tab3_regime, Lbl_tab3_origem, Lbl_tab3_cep })
        l->clear();
    zn4SetTagString(Lbl_tab3_senha, QString());
    if (!t.Active() || t.IsEmpty())
        return;
    t.First();
    auto campo = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)).toString(); };
    Lbl_tab3_email->setText(campo("email"));
    Lbl_tab3_usuario->setText(campo("usuario_aparelho"));
    const QString senha = campo("codigo");
    zn4SetTagString(Lbl_tab3_senha, senha);
    Lbl_tab3_senha->setText(QString(senha.size(), QLatin1Char('*')));
    Lbl_tab3_celular->setText(campo("celular"));
    Lbl_tab3_empresa->setText(campo("empresa"));
    Lbl_tab3_ramo->setText(campo("ramo"));
    Lbl_tab3_regime->setText(campo("regime"));
    Lbl_tab3_origem->setText(campo("origem"));
    Lbl_tab3_cep->setText(campo("cep"));
}

void TAbaConta::setEscolha(Escolha qual, const QString &texto)
{
    QLabel *destino = qual == Ramo ? Lbl_tab3_ramo : qual == Regime ? Lbl_tab3_regime : Lbl_tab3_origem;
    destino->setText(texto);
}

TActionSheet *TAbaConta::criaMenu(QWidget *host, Escolha qual)
{
    // Items are added in the reverse of the reading order: the sheet lists the last added on top.
    using Itens = QList<std::pair<QString, QString>>;
    const Itens itens = qual == Ramo ? Itens { { QStringLiteral("Outros"), QStringLiteral("OUTROS") },
        { QStringLiteral("Padaria"), QStringLiteral("PADARIA") },
        { QStringLiteral("Hortifrúti"), QStringLiteral("HORTIFRÚTI") },
        { QStringLiteral("Açougue"), QStringLiteral("AÇOUGUE") },
        { QStringLiteral("Mercado"), QStringLiteral("MERCADO") } }
        : qual == Regime             ? Itens { { QStringLiteral("Lucro Real"), QStringLiteral("LUCRO REAL") },
              { QStringLiteral("Lucro Presumido"), QStringLiteral("LUCRO PRESUMIDO") },
              { QStringLiteral("Simples Nacional"), QStringLiteral("SIMPLES NACIONAL") } }
                                     : Itens { { QStringLiteral("Fabricante"), QStringLiteral("FABRICANTE") },
                               { QStringLiteral("Revendedor"), QStringLiteral("REVENDEDOR") } };
    auto *menu = new TActionSheet(host);
    menu->setTitleMenuText(qual == Ramo ? QStringLiteral("Escolha o Segmento")
            : qual == Regime            ? QStringLiteral("Escolha o Regime")
                                        : QStringLiteral("Escolha a Opção"));
    menu->setTitleFontSize(13);
    menu->setTitleFontColor(QColor(Theme::Value));
    menu->setCancelFontColor(QColor(Theme::MenuCancel));
    menu->setMenuColor(QColor(Theme::White));
    menu->setBackgroundOpacity(0.4f);
    for (const auto &[mostrado, gravado] : itens) {
        const QString texto = gravado;
        menu->AddItem(
            QString(), mostrado, [this, menu, qual, texto](QObject *) { Seleciona_Menu(menu, qual, texto); },
            QColor(Theme::Brand), 17);
    }
    return menu;
}

void TAbaConta::Seleciona_Menu(TActionSheet *menu, Escolha qual, const QString &texto)
{
    setEscolha(qual, texto);
    menu->HideMenu();
}

QString TAbaConta::faltando() const
{
    if (Img_tab3_contrato_sim->isHidden() && Lbl_tab3_desconectar->isHidden())
        return QStringLiteral("Concorda com os Termos e Política de Privacidade precisa estar selecionado.");
    const std::pair<QLabel *, const char *> obrigatorios[] = {
        { Lbl_tab3_email, "E-mail" },
        { Lbl_tab3_usuario, "Usuário" },
        { Lbl_tab3_celular, "Celular" },
        { Lbl_tab3_empresa, "Empresa" },
        { Lbl_tab3_ramo, "Segmento" },
        { Lbl_tab3_regime, "Regime" },
        { Lbl_tab3_origem, "Origem" },
        { Lbl_tab3_cep, "CEP" },
    };
    for (const auto &[label, nome] : obrigatorios) {
        if (label->text().isEmpty())
            return QStringLiteral("Campo \"%1\" não foi preenchido.").arg(QString::fromUtf8(nome));
    }
    return QString();
}

TUsuario TAbaConta::usuario() const
{
    TUsuario u;
    u.EMAIL = Lbl_tab3_email->text();
    u.USUARIO = Lbl_tab3_usuario->text();
    u.LICENCA = m_codigoAparelho;
    // A new account gets its password from the server; the tag may still hold the password
    // of the account shown before, which must not travel inside someone else's record.
    u.SENHA = Lyt_contrato->isHidden() ? zn4TagString(Lbl_tab3_senha) : QString();
    u.CELULAR = Lbl_tab3_celular->text();
    u.EMPRESA = Lbl_tab3_empresa->text();
    u.RAMO = Lbl_tab3_ramo->text();
    u.REGIME = Lbl_tab3_regime->text();
    u.ORIGEM = Lbl_tab3_origem->text();
    u.CEP = Lbl_tab3_cep->text();
    return u;
}

QString TAbaConta::email() const
{
    return Lbl_tab3_email->text();
}

void TAbaConta::limpaEmail()
{
    Lbl_tab3_email->clear();
}

void TAbaConta::setErro(const QString &texto)
{
    Lbl_tab3_erro->setText(texto);
}

void TAbaConta::setPermissoes(const QString &texto)
{
    Lbl_tab3_permissoes->setText(texto);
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

// ---------------------------------------------------------------------------------------
// Terms and the field editor

void TAbaConta::Lbl_aceitoClick()
{
    if (!Img_tab3_contrato_nao->isHidden())
        Img_tab3_contrato_sim->show();
    else
        Img_tab3_contrato_sim->hide();
    Img_tab3_contrato_nao->setVisible(Img_tab3_contrato_sim->isHidden());
}

void TAbaConta::Abrir_Editor(QLabel *destino, int tipo, const QString &titulo, const QString &prompt,
    const QString &tam, void (TAbaConta::*callback)(QObject *))
{
    if (!Frm_edicao)
        Frm_edicao = new TFrm_edicao();
    // The password editor opens with the real password, not the asterisks of the row, so
    // that confirming it unchanged keeps it.
    const QString inicial = destino == Lbl_tab3_senha ? zn4TagString(Lbl_tab3_senha) : destino->text();
    TExecuteOnClose aoFechar;
    if (callback) {
        QPointer<TAbaConta> self(this);
        aoFechar = [self, callback](QObject *Sender) {
            if (self)
                (self.data()->*callback)(Sender);
        };
    }
    Frm_edicao->Editar(destino, TTipoCampo(tipo), titulo, prompt, inicial, false, tam, aoFechar);
}

void TAbaConta::Mascara_Senha(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l)
        return;
    const QString senha = l->text();
    zn4SetTagString(l, senha);
    l->setText(QString(senha.size(), QLatin1Char('*')));
}

void TAbaConta::Valida_Celular(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l || zn4::validacao::celularValido(l->text()))
        return;
    l->clear();
    Erro(QStringLiteral("Campo \"Celular\" inválido."));
}

void TAbaConta::Valida_Cep(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l || zn4::validacao::cepValido(l->text()))
        return;
    l->clear();
    Erro(QStringLiteral("Campo \"Cep\" inválido."));
}

// ---------------------------------------------------------------------------------------
// Save

void TAbaConta::Erro(const QString &mensagem)
{
    fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), mensagem, QStringLiteral("OK"));
}

void TAbaConta::Sbt_tab3_salvarClick()
{
    if (m_controle->gravacaoEmCurso())
        return;
    const QString pergunta = linhaSenhaVisivel() ? QStringLiteral("Deseja atualizar as configurações feitas?")
                                                 : QStringLiteral("Deseja salvar as configurações feitas?");
    fancy->Show(
        TIconDialog::Question, QStringLiteral("Confirmação"), pergunta, QStringLiteral("Sim"),
        [this](QObject *) { ClikSim_Atualiza_Config(); }, QStringLiteral("Não"));
}

void TAbaConta::ClikSim_Atualiza_Config()
{
    // The overlay keeps the mouse away while a save runs, not the keyboard: a second
    // "Sim" then sends nothing.
    if (m_controle->gravacaoEmCurso())
        return;
    const QString falta = faltando();
    if (!falta.isEmpty())
        return Erro(falta);
    const TUsuario u = usuario();
    TLoading::Show(window(), QStringLiteral("Gravando Usuário"));
    m_controle->grava(
        u, [this](bool ok, const QString &erro, bool gravou) { Fim_Grava_Usuario(ok, erro, gravou); });
}

void TAbaConta::Fim_Grava_Usuario(bool ok, const QString &erro, bool gravou)
{
    TLoading::Hide();
    if (!ok || !gravou) {
        // Not saved: either the request failed, or the connectivity check stopped it.
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro na Gravação do Usuário"),
            ok ? zn4::msg::internet() : erro, QStringLiteral("OK"));
        return;
    }
    QString mensagem = modoCriacao()
        ? QStringLiteral("Configurações salvas com sucesso. Senha de acesso enviada "
                         "no e-mail cadastrado. Verifique a caixa de Spam.")
        : QStringLiteral("Configurações salvas com sucesso.");
    // The server has the account: a settings file that cannot be written must not make the
    // save look failed (a second try would find the e-mail taken). The user is told what this
    // computer did not keep.
    try {
        TControleInicio::lembraCadastro(email());
    } catch (const ZnError &e) {
        mensagem
            += QStringLiteral(" Mas o e-mail e a opção de fotos não puderam ser gravados neste computador: ")
            + e.message();
    }
    fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"), mensagem, QStringLiteral("OK"));
    emit gravado();
}

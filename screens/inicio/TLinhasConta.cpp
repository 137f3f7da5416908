/*
 * Builds the account form's rows from a table of titles and field names. Each row's icon is wired
 * either to an editor in TEditoresConta or to the escolher signal for the three list choices.
 * Values live in the row labels: preenche loads them from a record, the editors and setEscolha
 * change them, and faltando and usuario read them back for a save. The password label shows
 * asterisks while the real text is kept in the label's tag.
 */
#include "TLinhasConta.h"

#include "TClickLabel.h"
#include "TEditoresConta.h"
#include "TInicioPecas.h"
#include "TLinhaConta.h"
#include "TUsuario.h"
#include "Theme.h"
#include "edicao/TFrm_edicao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace zn4::inicio;

namespace {

// A row's value: a long text ends in an ellipsis instead of running under the edit icon.
class TRotuloLinha : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Draws the text elided to the contents width, so a long company name ends in "…" where the
    // space runs out instead of being cut off.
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

TLinhasConta::TLinhasConta(QWidget *parent)
    : QWidget(parent)
    , m_editores(new TEditoresConta(this))
{
    setObjectName(QStringLiteral("Lyt_tab3_config"));
    auto *lista = new QVBoxLayout(this);
    lista->setContentsMargins(0, 0, 0, 0);
    lista->setSpacing(4);
    buildLinhas(lista);
    // The stretch after the rows keeps them packed at the top when the form is taller than they
    // need.
    lista->addStretch(1);
    // Passes the editors' failed-check message on unchanged through this widget's own invalido
    // signal.
    connect(m_editores, &TEditoresConta::invalido, this, &TLinhasConta::invalido);
}

void TLinhasConta::buildLinhas(QVBoxLayout *lista)
{
    // Each entry ties a title and field name to the member pointers the loop fills. `menu` picks
    // the list icon instead of the edit icon.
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
    // Object names are built from the field, e.g. campo "cep" gives Lyt_tab3_linha_cep,
    // Lbl_tab3_cep and Img_tab3_cep.
    for (const Linha &l : linhas) {
        auto *linha = new TLinhaConta(this);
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
        // The Ignored horizontal policy lets the layout shrink the value below its text width, so
        // TRotuloLinha elides a long value instead of pushing the icon out. The minimum width of
        // 10 keeps the value from collapsing to nothing.
        valor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        textos->addWidget(titulo);
        textos->addWidget(valor);
        auto *separador = new QWidget(linha);
        separador->setFixedHeight(1);
        pintarFundo(separador, QColor(Theme::RowSeparator));
        textos->addWidget(separador);
        g->addLayout(textos, 1);
        // The accessible name drops the title's colon, e.g. "Segmento:" becomes "Alterar
        // Segmento".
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
        // Only the password row is kept whole, so setLinhaSenhaVisivel can hide its title, value
        // and icon together.
        if (l.campo == QLatin1String("senha"))
            Lyt_tab3_linha_senha = linha;
    }
    // The permissions row stays hidden: it only keeps the account's permission text.
    Lbl_tab3_permissoes
        = rotulo(QStringLiteral("Lbl_tab3_permissoes"), QString(), 12, QColor(Theme::Value), this);
    Lbl_tab3_permissoes->hide();
    // The editors are connected after the loop because their table reads the icon and label
    // pointers the loop has just filled.
    ligaEditores();
}

void TLinhasConta::ligaEditores()
{
    // Each entry names the icon that opens the editor, the label that receives the value, the
    // field type, the title, prompt and size texts, and the Retorno kind passed on to
    // Abrir_Editor.
    struct Editor
    {
        TClickLabel *icone;
        QLabel *destino;
        TTipoCampo tipo;
        const char *titulo, *prompt, *tam;
        TEditoresConta::Retorno retorno;
    };
    const Editor editores[] = {
        { Img_tab3_usuario, Lbl_tab3_usuario, TTipoCampo::Edit, "Nome", "Informe o Nome", "M40",
            TEditoresConta::Nada },
        { Img_tab3_email, Lbl_tab3_email, TTipoCampo::Edit, "E-mail", "Informe o E-mail", "m100",
            TEditoresConta::Nada },
        { Img_tab3_senha, Lbl_tab3_senha, TTipoCampo::Senha, "Senha", "Informe a Senha", "20",
            TEditoresConta::Senha },
        { Img_tab3_celular, Lbl_tab3_celular, TTipoCampo::Edit, "Celular", "Informe o Celular", "20",
            TEditoresConta::Celular },
        { Img_tab3_empresa, Lbl_tab3_empresa, TTipoCampo::Edit, "Empresa", "Informe o nome da Empresa", "M60",
            TEditoresConta::Nada },
        { Img_tab3_cep, Lbl_tab3_cep, TTipoCampo::Edit, "CEP", "Informe o Cep", "10", TEditoresConta::Cep },
    };
    for (const Editor &e : editores) {
        // The entry is captured by value because `editores` is a local array that is gone by the
        // time a click arrives. With m_editores as the context object, the connection ends if the
        // editors are destroyed.
        connect(e.icone, &TClickLabel::clicked, m_editores, [this, e] {
            m_editores->Abrir_Editor(e.destino, e.tipo, QString::fromUtf8(e.titulo),
                QString::fromUtf8(e.prompt), QString::fromUtf8(e.tam), e.retorno);
        });
    }
    // The three list rows open no editor here. They only emit escolher with the list to show;
    // setEscolha writes a chosen text into the matching row.
    connect(Img_tab3_ramo, &TClickLabel::clicked, this, [this] { emit escolher(TEscolhaConta::Ramo); });
    connect(Img_tab3_regime, &TClickLabel::clicked, this, [this] { emit escolher(TEscolhaConta::Regime); });
    connect(Img_tab3_origem, &TClickLabel::clicked, this, [this] { emit escolher(TEscolhaConta::Origem); });
}

void TLinhasConta::preenche(TMemTable t, const QString &codigoAparelho)
{
    // The device code is stored even when the record is empty, so a save from a blank form still
    // carries it.
    m_codigoAparelho = codigoAparelho;
    // Every row is cleared first, so nothing from the account shown before survives an empty
    // table.
    for (QLabel *l : { Lbl_tab3_email, Lbl_tab3_usuario, Lbl_tab3_senha, Lbl_tab3_celular, Lbl_tab3_empresa,
             Lbl_tab3_ramo, Lbl_tab3_regime, Lbl_tab3_origem, Lbl_tab3_cep })
        l->clear();
    // The real password lives in the tag, which limpa does not clear. Without this line the
    // previous account's password would stay behind.
    zn4SetTagString(Lbl_tab3_senha, QString());
    if (!t.Active() || t.IsEmpty())
        return;
    // Only the first record is read.
    t.First();
    // Values are read by field name as text. usuario_aparelho fills the user row and codigo fills
    // the password.
    auto campo = [&t](const char *nome) { return t.FieldByName(QString::fromLatin1(nome)).toString(); };
    Lbl_tab3_email->setText(campo("email"));
    Lbl_tab3_usuario->setText(campo("usuario_aparelho"));
    const QString senha = campo("codigo");
    zn4SetTagString(Lbl_tab3_senha, senha);
    // The label shows one asterisk per character, e.g. a 6-character password shows "******",
    // while the tag keeps the text itself.
    Lbl_tab3_senha->setText(QString(senha.size(), QLatin1Char('*')));
    Lbl_tab3_celular->setText(campo("celular"));
    Lbl_tab3_empresa->setText(campo("empresa"));
    Lbl_tab3_ramo->setText(campo("ramo"));
    Lbl_tab3_regime->setText(campo("regime"));
    Lbl_tab3_origem->setText(campo("origem"));
    Lbl_tab3_cep->setText(campo("cep"));
}

void TLinhasConta::limpa()
{
    // Unlike preenche, this leaves the password label and its tag as they are.
    for (QLabel *l : { Lbl_tab3_email, Lbl_tab3_usuario, Lbl_tab3_celular, Lbl_tab3_empresa, Lbl_tab3_ramo,
             Lbl_tab3_regime, Lbl_tab3_origem, Lbl_tab3_cep })
        l->clear();
}

void TLinhasConta::setEscolha(TEscolhaConta qual, const QString &texto)
{
    // Any kind other than Ramo or Regime writes to the origin row.
    QLabel *destino = qual == TEscolhaConta::Ramo ? Lbl_tab3_ramo
        : qual == TEscolhaConta::Regime           ? Lbl_tab3_regime
                                                  : Lbl_tab3_origem;
    destino->setText(texto);
}

void TLinhasConta::setEmailEditavel(bool editavel)
{
    // Hiding the icon also makes the row inactive, because TLinhaConta::ativa requires a visible
    // icon.
    Img_tab3_email->setVisible(editavel);
}

void TLinhasConta::setLinhaSenhaVisivel(bool visivel)
{
    Lyt_tab3_linha_senha->setVisible(visivel);
}

bool TLinhasConta::linhaSenhaVisivel() const
{
    // isHidden reads the row's own flag, so the answer holds even while the form itself is not on
    // screen.
    return !Lyt_tab3_linha_senha->isHidden();
}

QString TLinhasConta::email() const
{
    return Lbl_tab3_email->text();
}

void TLinhasConta::limpaEmail()
{
    Lbl_tab3_email->clear();
}

void TLinhasConta::setPermissoes(const QString &texto)
{
    Lbl_tab3_permissoes->setText(texto);
}

QString TLinhasConta::faltando() const
{
    // This order decides which empty field is reported first. The password is not among the
    // required fields.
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
    // Only the first empty field is reported, e.g. with the user and CEP rows empty the message
    // names "Usuário".
    for (const auto &[label, nome] : obrigatorios) {
        if (label->text().isEmpty())
            return QStringLiteral("Campo \"%1\" não foi preenchido.").arg(QString::fromUtf8(nome));
    }
    return QString();
}

TUsuario TLinhasConta::usuario(bool comSenha) const
{
    TUsuario u;
    u.EMAIL = Lbl_tab3_email->text();
    u.USUARIO = Lbl_tab3_usuario->text();
    // LICENCA takes the device code stored by preenche.
    u.LICENCA = m_codigoAparelho;
    // The tag may still hold the password of the account shown before, which must not travel
    // inside someone else's record.
    u.SENHA = comSenha ? zn4TagString(Lbl_tab3_senha) : QString();
    u.CELULAR = Lbl_tab3_celular->text();
    u.EMPRESA = Lbl_tab3_empresa->text();
    u.RAMO = Lbl_tab3_ramo->text();
    u.REGIME = Lbl_tab3_regime->text();
    u.ORIGEM = Lbl_tab3_origem->text();
    u.CEP = Lbl_tab3_cep->text();
    return u;
}

/*
 * Builds the "Mais" page, a white page under its toolbar with a scrolling column of rows split by
 * one-pixel separators. The rows are the link rows, the photo-option row and the version label.
 * Each link icon's click goes to a handler that opens a link through the window, shows a message
 * in the window's fancy dialog, or opens another window. The photo option is stored only as which
 * of two overlapping pictures is shown. Mostra_Config_Foto sets it from the user table or the
 * settings, Img_tab5_pro_simClick flips it and writes it, and photosEnabled reads it back.
 */
#include "TPaginaMais.h"

#include "TFDM.h"
#include "TFrm_tributacao.h"
#include "TTributacaoPecas.h"
#include "common/TFolhaReforma.h"
#include "common/TFoto.h"
#include "common/TToolbar.h"
#include "zn4_config.h"

#include <QWidget> // before the widget headers that keep QPointer<QWidget> members

#include "TFancyDialog.h"
#include "Theme.h"
#include "tUrlOpen.h"

#include "lote/TFrm_lote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using zn4::tributacao::criaRolagem;

namespace {

// A one-pixel line between two rows of the page.
void separadorMais(QWidget *conteudo, QVBoxLayout *col)
{
    auto *s = new QWidget(conteudo);
    s->setFixedHeight(1);
    s->setAutoFillBackground(true);
    // The palette's Window colour, with autofill on, is what paints the strip; without autofill a
    // plain QWidget draws nothing and the line would not show.
    QPalette p = s->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(Theme::PanelSeparator));
    s->setPalette(p);
    col->addWidget(s);
}

} // namespace

// The content widget has no parent until criaRolagem hands it to the scroll area. m_janela is kept
// because every handler reaches the window's dialog or links through it.
TPaginaMais::TPaginaMais(TFrm_tributacao *janela)
    : m_janela(janela)
{
    QVBoxLayout *pagina = zn4::tributacao::montaPagina(
        this, QStringLiteral("Tab_mais"), new TToolbar(QStringLiteral("Mais Opções")));
    auto *conteudo = new QWidget;
    auto *col = new QVBoxLayout(conteudo);
    col->setContentsMargins(0, 10, 0, 10);
    col->setSpacing(0);

    // These calls run in screen order: the link rows, then the photo row and a separator, then the
    // version label.
    buildLinhasMais(conteudo, col);
    col->addWidget(buildLinhaFoto(conteudo));
    separadorMais(conteudo, col);

    auto *versao
        = new QLabel(QStringLiteral("Versão ") + QString::fromUtf8(zn4::config::programVersion), conteudo);
    versao->setObjectName(QStringLiteral("Lbl_tab5_versao"));
    versao->setAlignment(Qt::AlignCenter);
    versao->setFont(Theme::font(Theme::FontVersion));
    versao->setStyleSheet(Theme::inkStyle(Theme::BrandLight));
    col->addSpacing(16);
    col->addWidget(versao);
    col->addStretch(1);

    pagina->addWidget(criaRolagem(this, conteudo), 1);
}

// Builds one row from a fixed-width bold title and a value label named nomeValor, which takes the
// rest of the width. A clickable 34x34 icon from resource icone is added only when nomeIcone is
// not empty, and its pointer is written to *iconeCriado when that is given. With no icon,
// *iconeCriado is left as it was.
QWidget *TPaginaMais::buildLinhaMais(QWidget *parent, const QString &titulo, const QString &valor,
    const QString &nomeValor, const QString &nomeIcone, const QString &icone, TFoto **iconeCriado)
{
    auto *linha = new QWidget(parent);
    linha->setMinimumHeight(56);
    auto *l = new QHBoxLayout(linha);
    l->setContentsMargins(14, 4, 14, 4);
    l->setSpacing(8);
    auto *t = new QLabel(titulo, linha);
    t->setFixedWidth(112);
    t->setFont(Theme::font(Theme::FontMoreTitle, true));
    t->setStyleSheet(Theme::inkStyle(Theme::Brand));
    // Every value at the same size: a long one ("Não Mostrar Foto dos Produtos") takes a
    // second line rather than a smaller font.
    auto *v = new QLabel(valor, linha);
    v->setFont(Theme::font(Theme::FontMoreValue));
    v->setWordWrap(true);
    v->setObjectName(nomeValor);
    v->setStyleSheet(Theme::inkStyle(Theme::Value));
    l->addWidget(t);
    l->addWidget(v, 1);
    if (!nomeIcone.isEmpty()) {
        auto *i = new TFoto(linha);
        i->setObjectName(nomeIcone);
        i->setRecurso(icone);
        i->setFixedSize(34, 34);
        i->setClicavel(true);
        // The icon's accessible name is the row title, so a screen reader tells which row the icon
        // belongs to.
        i->setAccessibleName(titulo);
        l->addWidget(i);
        if (iconeCriado)
            *iconeCriado = i;
    }
    return linha;
}

void TPaginaMais::buildLinhasMais(QWidget *conteudo, QVBoxLayout *col)
{
    const auto separador = [conteudo, col] { separadorMais(conteudo, col); };
    // A single pointer is reused for every row. Each buildLinhaMais call overwrites it, so each
    // connect must come right after its own row, before the next row replaces the pointer.
    TFoto *icone = nullptr;
    col->addWidget(
        buildLinhaMais(conteudo, QStringLiteral("Desenvolvido:"), QString::fromUtf8(zn4::config::companyName),
            QStringLiteral("Lbl_tab5_desenvolvido"), {}, {}, nullptr));
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Site:"), QString::fromUtf8(zn4::config::siteText),
        QStringLiteral("Lbl_tab5_site"), QStringLiteral("Img_tab5_site"),
        QStringLiteral(":/assets/tributacao/mais_site.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_siteClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QString::fromUtf8(zn4::config::socialName) + QStringLiteral(":"),
        QString::fromUtf8(zn4::config::socialHandle), QStringLiteral("Lbl_tab5_insta"),
        QStringLiteral("Img_tab5_insta"), QStringLiteral(":/assets/tributacao/mais_social.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_instaClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Estado:"), QStringLiteral("SP - São Paulo"),
        QStringLiteral("Lbl_tab5_estado"), QStringLiteral("Img_tab5_estado"),
        QStringLiteral(":/assets/tributacao/mais_estado.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_estadoClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Dúvida"), QStringLiteral("Envie sua dúvida ..."),
        QStringLiteral("Lbl_tab5_duvida"), QStringLiteral("Img_tab5_duvida"),
        QStringLiteral(":/assets/tributacao/mais_duvida.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_duvidaClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Enviar Prod.:"),
        QStringLiteral("Enviar produto para cadastro"), QStringLiteral("Lbl_tab5_produto"),
        QStringLiteral("Img_tab5_produto"), QStringLiteral(":/assets/tributacao/mais_enviar.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_produtoClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("Lote:"), QStringLiteral("Consulta em Lote"),
        QStringLiteral("Lbl_tab5_lote"), QStringLiteral("Img_tab5_lote"),
        QStringLiteral(":/assets/tributacao/mais_lote.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_loteClick);
    separador();
    col->addWidget(buildLinhaMais(conteudo, QStringLiteral("IBS/CBS:"), QStringLiteral("Reforma tributária"),
        QStringLiteral("Lbl_tab5_reforma"), QStringLiteral("Img_tab5_reforma"),
        QStringLiteral(":/assets/tributacao/mais_reforma.svg"), &icone));
    connect(icone, &TFoto::clicked, this, &TPaginaMais::Img_tab5_reformaClick);
    // This separator closes the list; the photo row that the constructor adds next sits below it.
    separador();
}

// Reuses buildLinhaMais without an icon. It then finds the value label by its object name to keep
// as Lbl_tab5_foto1, and appends a holder with the two option pictures.
QWidget *TPaginaMais::buildLinhaFoto(QWidget *conteudo)
{
    // The photo option: two pictures in the same place, exactly one of them shown.
    auto *linhaFoto = buildLinhaMais(conteudo, QStringLiteral("Prod. Foto:"),
        QStringLiteral("Mostrar Foto dos Produtos"), QStringLiteral("Lbl_tab5_foto1"), {}, {}, nullptr);
    Lbl_tab5_foto1 = linhaFoto->findChild<QLabel *>(QStringLiteral("Lbl_tab5_foto1"));
    // The holder has a fixed size and no layout. Both pictures are placed at 0,0 with the holder's
    // size, so they cover each other exactly and only the visible one can be clicked.
    auto *lugar = new QWidget(linhaFoto);
    lugar->setFixedSize(48, 28);
    Img_tab5_pro_sim = new TFoto(lugar);
    Img_tab5_pro_sim->setObjectName(QStringLiteral("Img_tab5_pro_sim"));
    Img_tab5_pro_sim->setRecurso(QStringLiteral(":/assets/tributacao/foto_sim.svg"));
    Img_tab5_pro_sim->setGeometry(0, 0, 48, 28);
    Img_tab5_pro_sim->setClicavel(true);
    // Each accessible name says what a click does, which is the opposite of the state the picture
    // shows: the "sim" picture, shown while the option is on, turns it off.
    Img_tab5_pro_sim->setAccessibleName(QStringLiteral("Não mostrar foto dos produtos"));
    Img_tab5_pro_nao = new TFoto(lugar);
    Img_tab5_pro_nao->setObjectName(QStringLiteral("Img_tab5_pro_nao"));
    Img_tab5_pro_nao->setRecurso(QStringLiteral(":/assets/tributacao/foto_nao.svg"));
    Img_tab5_pro_nao->setGeometry(0, 0, 48, 28);
    Img_tab5_pro_nao->setClicavel(true);
    Img_tab5_pro_nao->setAccessibleName(QStringLiteral("Mostrar foto dos produtos"));
    Img_tab5_pro_nao->hide();
    // Both pictures call the same handler, which tells them apart by the Sender pointer the lambda
    // passes.
    connect(Img_tab5_pro_sim, &TFoto::clicked, this, [this]() { Img_tab5_pro_simClick(Img_tab5_pro_sim); });
    connect(Img_tab5_pro_nao, &TFoto::clicked, this, [this]() { Img_tab5_pro_simClick(Img_tab5_pro_nao); });
    // The cast holds because buildLinhaMais gives every row a QHBoxLayout.
    static_cast<QHBoxLayout *>(linhaFoto->layout())->addWidget(lugar);
    return linhaFoto;
}

// The null check covers a call before the photo row is built. isHidden is used rather than
// isVisible, so the answer does not depend on whether the page is on screen.
bool TPaginaMais::photosEnabled() const
{
    return Img_tab5_pro_sim && !Img_tab5_pro_sim->isHidden();
}

// Decides the state in this order. Without FDM the option is off. It is on when the first user
// record has a non-empty foto1. Otherwise it is on only when the "FOTO PRODUTO" setting reads
// exactly "SIM". Example: foto1 empty and the setting "NAO" leaves "sim" hidden, "nao" shown and
// the label "Não Mostrar Foto dos Produtos".
void TPaginaMais::Mostra_Config_Foto()
{
    bool ligado = false;
    if (FDM) {
        TMemTable usuario = FDM->tmpUsuario();
        usuario.First();
        if (!usuario.FieldByName(QStringLiteral("foto1")).toString().isEmpty()) {
            ligado = true;
        } else {
            try {
                ligado = FDM->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("NAO"))
                    == QLatin1String("SIM");
            } catch (const ZnError &) {
                ligado = false; // an unreadable settings file reads as the default
            }
        }
    }
    Img_tab5_pro_sim->setVisible(ligado);
    Lbl_tab5_foto1->setText(ligado ? QStringLiteral("Mostrar Foto dos Produtos")
                                   : QStringLiteral("Não Mostrar Foto dos Produtos"));
    // The "nao" picture follows the "sim" picture's state, so exactly one of the two shows.
    Img_tab5_pro_nao->setVisible(Img_tab5_pro_sim->isHidden());
}

// Sender decides the direction: the "sim" picture turns the option off, and any other Sender turns
// it on. The screen changes before the setting is written, so a failed write leaves the new state
// on screen and only reports the error.
void TPaginaMais::Img_tab5_pro_simClick(QObject *Sender)
{
    QString valor;
    if (Sender == Img_tab5_pro_sim) {
        Img_tab5_pro_sim->hide();
        Lbl_tab5_foto1->setText(QStringLiteral("Não Mostrar Foto dos Produtos"));
        valor = QStringLiteral("NAO");
    } else {
        Img_tab5_pro_sim->show();
        Lbl_tab5_foto1->setText(QStringLiteral("Mostrar Foto dos Produtos"));
        valor = QStringLiteral("SIM");
    }
    Img_tab5_pro_nao->setVisible(Img_tab5_pro_sim->isHidden());
    (Img_tab5_pro_sim->isHidden() ? Img_tab5_pro_nao : Img_tab5_pro_sim)->setFocus();
    // Without FDM the change shows on screen but is not stored.
    if (!FDM)
        return;
    try {
        FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), QStringLiteral("TEXTO"), valor);
    } catch (const ZnError &e) {
        m_janela->fancyDialog()->Show(
            TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
    }
}

void TPaginaMais::Img_tab5_siteClick()
{
    m_janela->openMakerSite();
}

void TPaginaMais::Img_tab5_instaClick()
{
    tUrlOpen::Open(QString::fromUtf8(zn4::config::socialUrl), m_janela);
}

void TPaginaMais::Img_tab5_estadoClick()
{
    m_janela->fancyDialog()->Show(TIconDialog::Info, QStringLiteral("Informação"),
        QStringLiteral("No momento a consulta só funciona no estado de \"SP\"."), QStringLiteral("OK"));
}

void TPaginaMais::Img_tab5_duvidaClick()
{
    m_janela->fancyDialog()->Show(TIconDialog::Info, QStringLiteral("Informação"),
        QStringLiteral("Para dúvidas ou sugestões, por favor, envie um e-mail para ")
            + QString::fromUtf8(zn4::config::supportEmail) + QStringLiteral("."),
        QStringLiteral("OK"));
}

void TPaginaMais::Img_tab5_loteClick()
{
    TFrm_lote::abre(m_janela);
}

// If reading the explanation throws ZnError, the message goes to the dialog and no sheet opens.
void TPaginaMais::Img_tab5_reformaClick()
{
    QList<TReformDetailLine> linhas;
    try {
        linhas = TReformTexts::explanation();
    } catch (const ZnError &e) {
        m_janela->fancyDialog()->Show(
            TIconDialog::Error, QStringLiteral("Erro"), e.message(), QStringLiteral("OK"));
        return;
    }
    TFolhaReforma::daJanela(m_janela)->abre(QStringLiteral("Reforma tributária: o que muda em 2027"), linhas);
}

// Shows the same e-mail message as the question row.
void TPaginaMais::Img_tab5_produtoClick()
{
    Img_tab5_duvidaClick();
}

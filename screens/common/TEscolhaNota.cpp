/*
 * Drives the invoice-type choice as a chain of menus. The type menu leads to the entry or exit
 * purpose chooser, and some exit purposes go on to the regime menu and maybe the client-type menu.
 * The chosen code lives in the title label's "hint" property rather than in a field. With no title
 * label, codigo() is empty and setCodigo does nothing. Exit choices carry the purpose and regime
 * across menus for later steps to read, and each finished chain calls consultaExibido to search
 * again for the product on display.
 */
#include "TEscolhaNota.h"

#include "TActionSheet.h"
#include "TCustomCombobox.h"
#include "TTipoNota.h"
#include "Theme.h"

#include <QLabel>
#include <QWidget>

namespace {

void configuraMenu(TActionSheet &m, const QString &titulo)
{
    m.setTitleMenuText(titulo);
    m.setTitleFontSize(Theme::FontMenuTitle);
    m.setTitleFontColor(QColor::fromRgba(Theme::MenuTitle));
    m.setCancelFontColor(QColor::fromRgba(Theme::MenuCancel));
    m.setMenuColor(QColor::fromRgba(Theme::White));
    m.setBackgroundOpacity(Theme::MenuVeilOpacity);
}

void configuraEscolha(TCustomCombobox &c, const QString &titulo, int tamanhoItem)
{
    c.setTitleMenuText(titulo);
    c.setTitleFontSize(Theme::FontPurposeTitle);
    c.setTitleFontColor(QColor::fromRgba(Theme::BrandDark));
    c.setBackgroundColor(QColor::fromRgba(Theme::White));
    c.setItemBackgroundColor(QColor::fromRgba(Theme::ChooserItem));
    c.setItemFontColor(QColor::fromRgba(Theme::BrandDark));
    c.setItemFontSize(tamanhoItem);
}

} // namespace

TEscolhaNota::TEscolhaNota(
    QWidget *host, QLabel *lblTitNota, QLabel *lblTitProdutoNota1, QLabel *lblBarras, TConsulta consulta)
    : m_titNota(lblTitNota)
    , m_titProdutoNota1(lblTitProdutoNota1)
    , m_barras(lblBarras)
    , m_consulta(std::move(consulta))
{
    // Gives codigo() a value before any menu is used, provided a title label was passed.
    setCodigo(zn4::nota::codigoPadrao());

    const QColor corItem(Theme::Brand);
    const int tamanhoItem = Theme::FontMenuItem;

    // Option menus list the item added last at the top: items go in bottom-up.
    m_menuNota = std::make_unique<TActionSheet>(host);
    configuraMenu(*m_menuNota, QStringLiteral("Escolha o Tipo de Nota"));
    m_menuNota->AddItem(
        QString(), QStringLiteral("Inf. Adicionais"),
        [this](QObject *) { Escolhe_Tipo_Nota(QStringLiteral("Outras")); }, corItem, tamanhoItem);
    m_menuNota->AddItem(
        QString(), QStringLiteral("Saída"), [this](QObject *) { Escolhe_Tipo_Nota(QStringLiteral("Saída")); },
        corItem, tamanhoItem);
    m_menuNota->AddItem(
        QString(), QStringLiteral("Entrada"),
        [this](QObject *) { Escolhe_Tipo_Nota(QStringLiteral("Entrada")); }, corItem, tamanhoItem);

    m_menuRegime = std::make_unique<TActionSheet>(host);
    configuraMenu(*m_menuRegime, QStringLiteral("Escolha o Regime do Cliente / Fornecedor"));
    // Each regime item sends a code string, not its label. "Simples Nacional" sends "2" and the
    // other item sends "1", and this becomes the first argument to codigoSaida.
    m_menuRegime->AddItem(
        QString(), QStringLiteral("Simples Nacional"),
        [this](QObject *) { Escolhe_Regime(QStringLiteral("2")); }, corItem, tamanhoItem);
    m_menuRegime->AddItem(
        QString(), QStringLiteral("Lucro Real / Presumido"),
        [this](QObject *) { Escolhe_Regime(QStringLiteral("1")); }, corItem, tamanhoItem);

    m_menuTpCliente = std::make_unique<TActionSheet>(host);
    configuraMenu(*m_menuTpCliente, QStringLiteral("Escolha o Tipo do Cliente"));
    m_menuTpCliente->AddItem(
        QString(), QStringLiteral("Consumidor Final"),
        [this](QObject *) { Escolhe_Tipo_Cliente(QStringLiteral("2")); }, corItem, tamanhoItem);
    m_menuTpCliente->AddItem(
        QString(), QStringLiteral("Revendedor"),
        [this](QObject *) { Escolhe_Tipo_Cliente(QStringLiteral("1")); }, corItem, tamanhoItem);

    m_cEnt = std::make_unique<TCustomCombobox>(host);
    configuraEscolha(*m_cEnt, QStringLiteral("Escolha o tipo da Nota de Entrada"), Theme::FontPurposeItem);
    for (const auto &f : zn4::nota::finalidadesEntrada())
        m_cEnt->AddItem(f.codigo, f.rotulo);
    // The handler ignores its argument and reads the choice through CodItem instead.
    m_cEnt->setOnClick([this](QObject *) { Entrada_ItemClick(); });

    m_cSai = std::make_unique<TCustomCombobox>(host);
    configuraEscolha(*m_cSai, QStringLiteral("Escolha o tipo da Nota de Saída"), Theme::FontPurposeItemLong);
    for (const auto &f : zn4::nota::finalidadesSaida())
        m_cSai->AddItem(f.codigo, f.rotulo);
    m_cSai->setOnClick([this](QObject *) { Saida_ItemClick(); });
}

TEscolhaNota::~TEscolhaNota() = default;

QString TEscolhaNota::codigo() const
{
    return m_titNota ? m_titNota->property("hint").toString() : QString();
}

void TEscolhaNota::setCodigo(const QString &codigo)
{
    if (m_titNota)
        m_titNota->setProperty("hint", codigo);
}

void TEscolhaNota::reinicia()
{
    setCodigo(zn4::nota::codigoPadrao());
    // The header text goes back to the exit title whatever type was chosen before.
    if (m_titProdutoNota1)
        m_titProdutoNota1->setText(zn4::nota::tituloNota(QStringLiteral("Saída")));
}

void TEscolhaNota::Img_tipo_notaClick()
{
    m_menuNota->ShowMenu();
}

void TEscolhaNota::Escolhe_Tipo_Nota(const QString &tipo)
{
    // The title changes before the chooser opens, so it stays changed even if the user leaves the
    // chooser without picking.
    if (m_titProdutoNota1)
        m_titProdutoNota1->setText(zn4::nota::tituloNota(tipo));
    if (tipo == QStringLiteral("Saída")) {
        m_cSai->ShowMenu();
    } else if (tipo == QStringLiteral("Entrada")) {
        m_cEnt->ShowMenu();
    } else if (m_titNota) {
        // "Inf. Adicionais": only the header changes; the code and the data stay.
        m_titNota->setText(QStringLiteral("NOTA VAVOZO OUTRAS"));
    }
    // Every branch ends here, so the type menu closes after the next chooser has been asked to
    // show.
    m_menuNota->HideMenu();
}

void TEscolhaNota::Entrada_ItemClick()
{
    const QString finalidade = m_cEnt->CodItem();
    m_cEnt->HideMenu();
    // An empty code means nothing was picked, so the current code and the display stay as they
    // were.
    if (finalidade.isEmpty())
        return;
    setCodigo(zn4::nota::codigoEntrada(finalidade));
    consultaExibido();
}

void TEscolhaNota::Saida_ItemClick()
{
    const QString finalidade = m_cSai->CodItem();
    m_cSai->HideMenu();
    if (finalidade.isEmpty())
        return;
    // Kept for Escolhe_Regime and Escolhe_Tipo_Cliente, which run later from other menus.
    m_finalidadeSaida = finalidade;
    setCodigo(zn4::nota::codigoProvisorio(finalidade));
    const QString direto = zn4::nota::codigoSaidaDireto(finalidade);
    // An empty direct code means this purpose needs the regime question, and maybe the client-type
    // question, before its code is known.
    if (!direto.isEmpty()) {
        setCodigo(direto);
        consultaExibido();
        return;
    }
    // The provisional code stays current while the regime is asked.
    m_menuRegime->ShowMenu();
}

void TEscolhaNota::Escolhe_Regime(const QString &regime)
{
    m_menuRegime->HideMenu();
    // When the purpose asks only the regime, the client type is fixed at "1" and the chain ends
    // here. Otherwise the regime is saved and the client-type menu opens.
    if (zn4::nota::perguntaSaida(m_finalidadeSaida) == zn4::nota::TPergunta::Regime) {
        setCodigo(zn4::nota::codigoSaida(regime, QStringLiteral("1"), m_finalidadeSaida));
        consultaExibido();
        return;
    }
    m_regimeSaida = regime;
    m_menuTpCliente->ShowMenu();
}

void TEscolhaNota::Escolhe_Tipo_Cliente(const QString &tipo)
{
    m_menuTpCliente->HideMenu();
    // Combines the regime saved by Escolhe_Regime, the client type just chosen and the purpose
    // saved by Saida_ItemClick.
    setCodigo(zn4::nota::codigoSaida(m_regimeSaida, tipo, m_finalidadeSaida));
    consultaExibido();
}

void TEscolhaNota::consultaExibido()
{
    // A choice made on the invoice page is about the product on display.
    const QString busca = m_barras ? m_barras->text().trimmed() : QString();
    // Nothing is searched when the barcode label is missing or blank, or when no callback was
    // given.
    if (busca.isEmpty() || !m_consulta)
        return;
    m_consulta(zn4::nota::maiusculasAscii(busca));
}

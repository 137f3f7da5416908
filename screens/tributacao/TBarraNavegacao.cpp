/*
 * Builds the consultation window's bottom bar: a one-pixel border over a row of clickable entries,
 * one per row of kEntradas, each with an icon above its text. A click on an entry only emits
 * entradaClicada with that entry. The bar does not change which entry looks selected on its own:
 * the receiver must call seleciona, which sets every entry's opacity again. The first entry starts
 * at the selected opacity.
 */
#include "TBarraNavegacao.h"

#include "TImage.h"
#include "TLabel.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// One row of the entry table: the entry's object name, its visible and accessible text (UTF-8),
// and the resource path of its icon.
struct Entrada
{
    const char *nome;
    const char *texto;
    const char *icone;
};

// The order here gives each entry its Tag and its place in m_entradas, so entrada(i) returns the
// entry built from row i.
const Entrada kEntradas[] = {
    { "Lyt_menu_produto", "Produto", ":/assets/tributacao/menu_produto.svg" },
    { "Lyt_menu_acougue", "Açougue", ":/assets/tributacao/menu_acougue.svg" },
    { "Lyt_menu_horti", "Hortifrúti", ":/assets/tributacao/menu_horti.svg" },
    { "Lyt_menu_padaria", "Padaria", ":/assets/tributacao/menu_padaria.svg" },
    { "Lyt_menu_mais", "Mais", ":/assets/tributacao/menu_mais.svg" },
};

} // namespace

TBarraNavegacao::TBarraNavegacao(QWidget *parent)
    : TRectangle(parent)
{
    setObjectName(QStringLiteral("Rct_menu"));
    setFillColor(QColor::fromRgba(Theme::Band));
    setFixedHeight(Theme::MenuBarHeight);
    auto *borda = new TRectangle(this);
    borda->setObjectName(QStringLiteral("Lin_menu"));
    borda->setFillColor(QColor::fromRgba(Theme::BrandLight));
    borda->setHitTest(false);
    borda->setFixedHeight(1);

    // The top border, then the entries: both as wide as the window.
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(borda);
    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    // Stretch 1 gives the row of entries all the height left under the one-pixel border.
    coluna->addLayout(linha, 1);
    int indice = 0;
    for (const Entrada &e : kEntradas) {
        auto *entrada = new TRectangle(this);
        entrada->setObjectName(QString::fromLatin1(e.nome));
        entrada->setFillColor(Qt::transparent);
        // The Tag is the entry's position in kEntradas, the same index that entrada(indice) looks
        // up.
        entrada->setTag(indice);
        entrada->setOpacity(indice == 0 ? Theme::MenuEntrySelectedOpacity : Theme::MenuEntryOtherOpacity);
        entrada->setKeyboardActivation(true);
        entrada->setAccessibleName(QString::fromUtf8(e.texto));
        entrada->setCursor(Qt::PointingHandCursor);
        auto *le = new QVBoxLayout(entrada);
        le->setContentsMargins(0, 6, 0, 6);
        le->setSpacing(2);
        auto *icone = new TImage(entrada);
        icone->setSource(QString::fromLatin1(e.icone));
        icone->setHitTest(false);
        icone->setFixedHeight(26);
        auto *texto = new TLabel(QString::fromUtf8(e.texto), entrada);
        texto->setFont(Theme::font(Theme::FontMenuEntry));
        texto->setTextColor(QColor::fromRgba(Theme::Brand));
        texto->setAlignment(Qt::AlignCenter);
        texto->setHitTest(false);
        le->addWidget(icone);
        le->addWidget(texto);
        // The lambda captures the entry's pointer, so listeners learn which entry was clicked and
        // can pass it straight to seleciona.
        connect(entrada, &TShape::clicked, this, [this, entrada]() { emit entradaClicada(entrada); });
        // Every entry has stretch 1, so the entries split the width equally: with five entries,
        // each gets a fifth.
        linha->addWidget(entrada, 1);
        m_entradas.append(entrada);
        ++indice;
    }
}

// Entries are matched by pointer. An entry that is not in the list, or null, dims every entry.
void TBarraNavegacao::seleciona(const TRectangle *entrada)
{
    for (TRectangle *e : std::as_const(m_entradas))
        e->setOpacity(e == entrada ? Theme::MenuEntrySelectedOpacity : Theme::MenuEntryOtherOpacity);
}

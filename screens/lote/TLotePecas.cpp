/*
 * Builds the batch window's labels, filled buttons and filter toggles with the theme's fonts,
 * colours and style sheets, and formats counts with a singular or plural noun. Buttons and toggles
 * both pass through larguraMinima, which sets a minimum width from the widest text they may show,
 * so a later change of text is not cut.
 */
#include "TLotePecas.h"

#include "Theme.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace zn4::lote {

namespace {

    // The keyboard's ring is drawn over the button by TKeyboardNavigation, as on every window.
    QString estiloBotao(bool principal)
    {
        using namespace Theme;
        // The main button fills with BrandDark and presses to Brand, and the other kind swaps the
        // two, so a press always shows the other shade.
        const QRgb fundo = principal ? BrandDark : Brand;
        const QRgb pressionado = principal ? Brand : BrandDark;
        return rule(QStringLiteral("QPushButton"),
                   QStringLiteral("background: %1; color: %2; border: none; border-radius: 6px;"
                                  " padding: 0 14px; font-size: %3px; font-weight: bold;")
                       .arg(css(fundo), css(White))
                       .arg(FontBatch))
            + rule(QStringLiteral("QPushButton:pressed"),
                QStringLiteral("background: %1;").arg(css(pressionado)))
            + rule(QStringLiteral("QPushButton:disabled"),
                QStringLiteral("background: %1;").arg(css(BatchDisabled)));
    }

    // A row of toggles, the chosen one dark.
    QString estiloFiltro()
    {
        using namespace Theme;
        // Unchecked toggles share a light fill with a grid-coloured border, and the checked one
        // takes BrandDark with white text and a matching border.
        return rule(QStringLiteral("QPushButton"),
                   QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                  " padding: 4px 12px; font-size: %4px;")
                       .arg(css(Band), css(BrandDark), css(BatchGrid))
                       .arg(FontBatch))
            + rule(QStringLiteral("QPushButton:checked"),
                QStringLiteral("background: %1; color: %2; border-color: %1;")
                    .arg(css(BrandDark), css(White)));
    }

    // As wide as the widest text needs, under the style sheet's padding.
    void larguraMinima(QPushButton *b, QStringList textos)
    {
        if (textos.isEmpty())
            textos << b->text();
        const QString atual = b->text();
        // Polishing applies the style sheet first, so each sizeHint below counts its padding and
        // font.
        b->ensurePolished();
        int largura = 0;
        // Each candidate text is set in turn and the widest hint is kept, then the shown text is
        // restored. The button ends as it started, but never narrower than its longest
        // alternative.
        for (const QString &t : std::as_const(textos)) {
            b->setText(t);
            largura = qMax(largura, b->sizeHint().width());
        }
        b->setText(atual);
        b->setMinimumWidth(largura);
    }

} // namespace

QLabel *rotulo(const QString &texto, QWidget *parent, int px, QRgb cor, bool negrito)
{
    auto *l = new QLabel(texto, parent);
    l->setFont(Theme::font(px, negrito));
    l->setStyleSheet(Theme::textStyle(cor, px, negrito, true));
    l->setWordWrap(true);
    return l;
}

QPushButton *botao(
    const QString &nome, const QString &texto, bool principal, QWidget *parent, const QStringList &textos)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setAccessibleName(texto);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Theme::BatchButtonHeight);
    b->setStyleSheet(estiloBotao(principal));
    larguraMinima(b, textos);
    return b;
}

QPushButton *filtro(const QString &nome, const QString &texto, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setAccessibleName(QStringLiteral("Mostrar ") + texto);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(estiloFiltro());
    larguraMinima(b, {});
    return b;
}

QString plural(int n, const char *um, const char *varios)
{
    // QLocale() is the default locale, so the count takes its grouping, and 5000 becomes "5.000"
    // where a dot groups thousands. Only 1 takes the singular, so 0 reads as plural. Both nouns
    // are read as UTF-8.
    return QStringLiteral("%1 %2").arg(QLocale().toString(n), QString::fromUtf8(n == 1 ? um : varios));
}

} // namespace zn4::lote

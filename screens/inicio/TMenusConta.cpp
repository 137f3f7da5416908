/*
 * Builds the action sheets for the account's segment, regime and origin lists. Each item shows a
 * mixed-case label but reports an upper-case stored text. Choosing an item passes that text to the
 * caller's callback and then closes the sheet.
 */
#include "TMenusConta.h"

#include "TActionSheet.h"
#include "Theme.h"

#include <QList>

#include <utility>

namespace zn4::inicio {

namespace {

    // Calls back with the stored text first and hides the sheet after, so every item both reports
    // its choice and closes.
    void Seleciona_Menu(
        TActionSheet *menu, const std::function<void(const QString &)> &escolhido, const QString &texto)
    {
        escolhido(texto);
        menu->HideMenu();
    }

} // namespace

TActionSheet *criaMenuConta(
    QWidget *host, TEscolhaConta qual, const std::function<void(const QString &texto)> &escolhido)
{
    // Items are added in the reverse of the reading order: the sheet lists the last added on top.
    using Itens = QList<std::pair<QString, QString>>;
    // Each pair holds the shown label and then the stored text. Any kind other than Ramo or Regime
    // gets the origin list.
    const Itens itens = qual == TEscolhaConta::Ramo
        ? Itens { { QStringLiteral("Outros"), QStringLiteral("OUTROS") },
              { QStringLiteral("Padaria"), QStringLiteral("PADARIA") },
              { QStringLiteral("Hortifrúti"), QStringLiteral("HORTIFRÚTI") },
              { QStringLiteral("Açougue"), QStringLiteral("AÇOUGUE") },
              { QStringLiteral("Mercado"), QStringLiteral("MERCADO") } }
        : qual == TEscolhaConta::Regime
        ? Itens { { QStringLiteral("Lucro Real"), QStringLiteral("LUCRO REAL") },
              { QStringLiteral("Lucro Presumido"), QStringLiteral("LUCRO PRESUMIDO") },
              { QStringLiteral("Simples Nacional"), QStringLiteral("SIMPLES NACIONAL") } }
        : Itens { { QStringLiteral("Fabricante"), QStringLiteral("FABRICANTE") },
              { QStringLiteral("Revendedor"), QStringLiteral("REVENDEDOR") } };
    auto *menu = new TActionSheet(host);
    menu->setTitleMenuText(qual == TEscolhaConta::Ramo ? QStringLiteral("Escolha o Segmento")
            : qual == TEscolhaConta::Regime            ? QStringLiteral("Escolha o Regime")
                                                       : QStringLiteral("Escolha a Opção"));
    menu->setTitleFontSize(13);
    menu->setTitleFontColor(QColor(Theme::Value));
    menu->setCancelFontColor(QColor(Theme::MenuCancel));
    menu->setMenuColor(QColor(Theme::White));
    menu->setBackgroundOpacity(0.4f);
    for (const auto &[mostrado, gravado] : itens) {
        // The stored text is copied so each lambda owns its own string after the loop ends.
        // `escolhido` is captured by value for the same reason.
        const QString texto = gravado;
        menu->AddItem(
            QString(), mostrado,
            [menu, escolhido, texto](QObject *) { Seleciona_Menu(menu, escolhido, texto); },
            QColor(Theme::Brand), 17);
    }
    return menu;
}

} // namespace zn4::inicio

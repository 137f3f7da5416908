#pragma once
// The option menus of the account rows that take one of a fixed list: segment, regime and
// origin.

#include <QString>

#include <functional>

class QWidget;
class TActionSheet;

// The account rows filled from an option menu.
enum class TEscolhaConta { Ramo, Regime, Origem };

namespace zn4::inicio {

// The option menu of `qual`, on `host`: picking an item hands its recorded text to
// `escolhido` and closes the menu.
TActionSheet *criaMenuConta(
    QWidget *host, TEscolhaConta qual, const std::function<void(const QString &texto)> &escolhido);

} // namespace zn4::inicio

#pragma once

#include <functional>

class QObject;

// A method bound to an object, called with the object that raised it.
using TCallbackProc = std::function<void(QObject *Sender)>;
// Callback of one option of a bottom sheet; Sender is the option's label.
using TExecutaClick = std::function<void(QObject *Sender)>;
// Callback of a full-screen chooser; Sender is the clicked option's label.
using TExecutaClickWin = std::function<void(QObject *Sender)>;

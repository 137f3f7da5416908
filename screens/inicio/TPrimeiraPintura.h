#pragma once

#include <functional>

class QWidget;

// Runs `acao` once the first paint of anything inside `janela` is on screen: a queued call
// made from that paint, which runs after the paint has been flushed. A window covered by
// opaque children gets no paint event of its own, so the whole application is watched.
// Nothing runs when `janela` goes away first.
void Apos_Primeira_Pintura(QWidget *janela, std::function<void()> acao);

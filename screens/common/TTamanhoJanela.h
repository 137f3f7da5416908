#pragma once
// The size the user gave a window that can grow (the consultation and detail windows),
// kept in the settings store under its own key as "<width>x<height>" (type "TEXTO"), so the
// next opening starts at that size. The window's minimum size is the floor; the screen's
// free area the ceiling.

class QString;
class QWidget;

// Resizes `janela` to the size kept under `chave`; nothing when none is kept, it does not
// read as a size, or the settings cannot be read.
void Restaura_Tamanho(QWidget &janela, const QString &chave);
// Keeps the size of `janela` under `chave`; a settings file that cannot be written keeps
// nothing (the size is a convenience, never worth a message).
void Guarda_Tamanho(const QWidget &janela, const QString &chave);

#pragma once

// The program's objects, created and released in their fixed order. main() builds the
// program through it, and so do the end-to-end tests, so the two never drift apart.
class QIcon;
class QWidget;

namespace TPrograma {

// Process-wide settings made first, before any thread exists.
void Prepara_Processo();

// The program's icon, carried by every window (title bar, task bar, window switcher).
QIcon Icone();
// Makes Icone() the icon of every window of the program; once the application exists.
void Define_Icone();

// Qt's own Portuguese texts (file dialogs, standard buttons, the text boxes' context menus),
// from the system's Qt translations; once the application exists. False when they are not
// installed: those texts stay in English.
bool Instala_Traducoes();

// The data module FDM.
void Cria_Dados();

// The start screen Frm_inicio, the main window. Not shown here.
void Cria_Janela_Inicial();

// Then, in order, the other windows, hidden: Frm_edicao, Frm_tributacao and Frm_produtos
// (each one not created yet). The program itself does not call it: each is created where it
// is first needed. The last two free themselves when closed and are created again when needed.
void Cria_Janelas_Ocultas();

// The windows first (late completions of their tasks are dropped with them, and the tasks
// are told to stop), then the requests still running are ended and the background tasks
// awaited, at most kEsperaTarefasMs, and the data module freed. False when some task was
// still running then: the data module stays, for it may still read it, and the caller
// leaves at once (Sai_Agora).
bool Libera();

// How long the release waits for the background tasks, so that the program has ended within
// 2 s of its last window closing whatever work was still running.
inline constexpr int kEsperaTarefasMs = 1000;

// Ends the process with `codigo` without running any more of the program's teardown (no
// destructors, no exit handlers): for work that may still be running on another thread and
// reading what a teardown would free. Standard output and error are flushed first.
[[noreturn]] void Sai_Agora(int codigo);

} // namespace TPrograma

#pragma once
// The field editor's text layouts, one per kind: a line (Edit, upper or lower case on
// request), a password line (Senha) and a box of several lines (Memo); each cuts what goes
// past the opening's length.

#include "TTeclado.h"

#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TEditorTexto : public QObject
{
    Q_OBJECT

public:
    // The layouts are children of `janela`, to be placed by it.
    explicit TEditorTexto(QWidget *janela);

    QWidget *layoutTexto() const { return Lyt_texto; }
    QWidget *layoutSenha() const { return Lyt_senha; }
    QWidget *layoutMemo() const { return Lyt_memo; }

    // Shows the layout of `tipo` (Edit, Senha or Memo) with `texto_padrao`, at most `maximo`
    // characters (0: no limit) in case `caixa` (0 as typed, 1 upper, -1 lower; Edit only).
    // Returns the control that takes the keyboard.
    QWidget *abre(
        TTipoCampo tipo, int maximo, int caixa, const QString &textprompt, const QString &texto_padrao);
    // The text of the layout on display; nothing when none is.
    std::optional<QString> valor() const;

signals:
    void confirmado(); // Enter on a line

private:
    QWidget *buildLinha(const QString &lyt, const QString &edt, QLineEdit **out);
    QWidget *buildMemo();
    void Aplicar_Caixa_Texto();

    QWidget *m_janela;
    QString m_estilo; // the boxes' style
    QWidget *Lyt_texto = nullptr, *Lyt_senha = nullptr, *Lyt_memo = nullptr;
    QLineEdit *Edt_texto = nullptr, *Edt_senha = nullptr;
    QPlainTextEdit *Edt_memo = nullptr;
    int memoMax = 0;
    int caixaTexto = 0; // 0 as typed, 1 upper case, -1 lower case
};

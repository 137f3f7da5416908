#pragma once
// The field editor's keypad layout for numbers (Valor, Inteiro, Moeda): the value display
// with its clear button, the keys, and the bottom bar that doubles as a calculator line
// (a quantity times a price, or a total divided by a quantity).

#include "TTeclado.h"

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class TClickLabel;

class TEditorValor : public QWidget
{
    Q_OBJECT

public:
    explicit TEditorValor(QWidget *parent = nullptr);

    // Sets the keypad up for an opening of `tipo` showing `valorInicial`. A title that starts
    // with a marker ("*", "$", "@") turns the bottom bar into a calculator over `tam_max`.
    // Returns the title to show, without the marker.
    QString abre(TTipoCampo tipo, double valorInicial, const QString &titulo, const QString &textprompt,
        const QString &tam_max);
    QString valor() const;

    void Digitar_Tecla(const QString &k);
    void Apagar_Digito();

private:
    void buildTeclas(QVBoxLayout *v);
    void buildBarra(QVBoxLayout *v); // the bottom bar with the calculator line

    // The bottom bar of a keypad opened with a marker ("*", "$", "@") in its title.
    void Marca_Calculadora(QChar marca, double valorInicial, const QString &tam_max);
    void lbl_teclaClick(const QString &tecla);
    void img_backspaceClick();
    void img_limparClick();
    void Atualizar_Calculadora();
    void Ajustar_Fonte_Visor();

    TTipoCampo tipo = TTipoCampo::Valor;
    bool primeiraTecla = false; // set by the first digit key after an opening
    QLabel *lbl_Produto = nullptr, *lbl_valor = nullptr, *Lbl_msg1 = nullptr, *Lbl_msg2 = nullptr;
    TClickLabel *img_limpar = nullptr, *img_backspace = nullptr;
};

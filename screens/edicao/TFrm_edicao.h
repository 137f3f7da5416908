#pragma once

#include "TTeclado.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class TClickLabel;
class TFancyDialog;

// Called with the edited object once the new value has been written into it.
using TExecuteOnClose = std::function<void(QObject *Sender)>;

// Hidden companion text of a label (the real password behind asterisks, a date as
// yyyy-mm-dd), kept in the label's "TagString" property.
QString zn4TagString(const QObject *obj);
void zn4SetTagString(QObject *obj, const QString &value);

// The field editor: edits one value on behalf of another screen and hands it back by writing
// it into the caller's label and calling the caller's callback. One instance, reused.
class TFrm_edicao : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_edicao(QWidget *parent = nullptr);
    ~TFrm_edicao() override;

    // Configures the editor for one edit and shows it; returns at once. Returns false (and
    // shows nothing) when the caller's arguments cannot be used: a length that is not a
    // whole number, a keypad default that is not a number or has more digits than the
    // display holds, a default date that is not a valid yyyy-mm-dd date.
    bool Editar(QObject *obj, TTipoCampo Tipo_campo, const QString &titulo, const QString &textprompt,
        const QString &texto_padrao, bool ind_obrigatorio, const QString &tam_max,
        TExecuteOnClose ExecuteOnClose);

    TTipoCampo tipoAtual() const { return tipo; }
    TFancyDialog *fancyDialog() const { return fancy; }

    // The twelve month abbreviations, January first.
    static const std::array<QString, 12> &mesesAbreviados();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What an opening needs beyond its arguments, read from them before anything changes.
    struct Abertura
    {
        int maximo = 0; // maximum length of a text kind
        int caixa = 0; // 0 as typed, 1 upper case, -1 lower case
        QDate dataInicial; // invalid: no default date
        double valorInicial = 0.0; // keypad default
    };
    // The arguments of an opening checked and read; nothing when they cannot be used.
    static std::optional<Abertura> Verifica_Argumentos(
        TTipoCampo Tipo_campo, const QString &texto_padrao, const QString &tam_max);
    // Shows the layout of the current kind, set up from an opening's values, and the window.
    void Mostra_Editor(const Abertura &a, const QString &titulo, const QString &textprompt,
        const QString &texto_padrao, const QString &tam_max);
    QWidget *Abre_Texto(const Abertura &a, const QString &textprompt, const QString &texto_padrao);
    QWidget *Abre_Calendario(const Abertura &a, const QString &tam_max);
    void Abre_Teclado(
        const Abertura &a, const QString &titulo, const QString &textprompt, const QString &tam_max);
    // The bottom bar of a keypad opened with a marker ("*", "$", "@") in its title.
    void Marca_Calculadora(QChar marca, double valorInicial, const QString &tam_max);

    void buildHeader();
    void buildTexto();
    void buildCalendario();
    void buildValor();
    void buildBarra(QVBoxLayout *v); // the keypad's bottom bar with the calculator line

    void Sbt_salvarClick();
    void Sbt_voltarClick();
    void lbl_teclaClick(const QString &tecla);
    void img_backspaceClick();
    void img_limparClick();
    void Rct_mesClick(int mes);
    void Lyt_ano_maisClick();
    void Lyt_ano_menosClick();
    void Edt_calendarioChange();

    void Digitar_Tecla(const QString &k);
    void Apagar_Digito();
    void Atualizar_Calculadora();
    void Ajustar_Fonte_Visor();
    void Marcar_Mes(int mes);
    void Limitar_Ano(int limite);
    void Ajustar_Data(int mes);
    void Aplicar_Caixa_Texto();
    void Centralizar();

    int anoCaixa() const;
    void setAnoCaixa(int ano);
    QString valorVisivel() const;

    TFancyDialog *fancy = nullptr;
    QPointer<QObject> objeto;
    TExecuteOnClose ProcExecuteOnClose;
    bool obrigatorio = false;
    TTipoCampo tipo = TTipoCampo::Edit;

    bool primeiraTecla = false; // set by the first digit key after a keypad opening
    int caixaTexto = 0; // 0 as typed, 1 upper case, -1 lower case
    unsigned geracao = 0; // counts openings, so a callback that reopens is not closed

    QWidget *Lyt_texto = nullptr, *Lyt_senha = nullptr, *Lyt_memo = nullptr, *Lyt_calendario = nullptr,
            *Lyt_valor = nullptr;
    QToolButton *Sbt_voltar = nullptr, *Sbt_salvar = nullptr;
    QLabel *Lbl_zn4 = nullptr, *Lbl_titulo = nullptr;
    QLineEdit *Edt_texto = nullptr, *Edt_senha = nullptr;
    QPlainTextEdit *Edt_memo = nullptr;
    int memoMax = 0;
    QCalendarWidget *Edt_calendario = nullptr;
    std::array<QLabel *, 12> Lbl_mes {};
    std::array<TClickLabel *, 12> Rct_mes {};
    QLabel *Lbl_ano_valor = nullptr;
    TClickLabel *Lyt_ano_mais = nullptr, *Lyt_ano_menos = nullptr;
    QLabel *lbl_Produto = nullptr, *lbl_valor = nullptr, *Lbl_msg1 = nullptr, *Lbl_msg2 = nullptr;
    TClickLabel *img_limpar = nullptr, *img_backspace = nullptr;
};

extern TFrm_edicao *Frm_edicao;

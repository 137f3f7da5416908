#pragma once

#include "TTeclado.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class TEditorData;
class TEditorTexto;
class TEditorValor;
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
    // The layouts of every kind, one of them shown at a time.
    QList<QWidget *> layouts() const;

    void buildHeader();

    void Sbt_salvarClick();
    void Sbt_voltarClick();
    void Centralizar();
    QString valorVisivel() const;

    TFancyDialog *fancy = nullptr;
    QPointer<QObject> objeto;
    TExecuteOnClose ProcExecuteOnClose;
    bool obrigatorio = false;
    TTipoCampo tipo = TTipoCampo::Edit;

    unsigned geracao = 0; // counts openings, so a callback that reopens is not closed

    TEditorTexto *m_texto = nullptr; // Lyt_texto, Lyt_senha, Lyt_memo
    TEditorData *Lyt_calendario = nullptr;
    TEditorValor *Lyt_valor = nullptr;
    QToolButton *Sbt_voltar = nullptr, *Sbt_salvar = nullptr;
    QLabel *Lbl_zn4 = nullptr, *Lbl_titulo = nullptr;
};

extern TFrm_edicao *Frm_edicao;

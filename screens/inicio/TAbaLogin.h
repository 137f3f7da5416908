#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TClickLabel;

// The start screen's login tab (Tab_senha): the e-mail and password boxes, "ACESSAR", the
// stay-connected toggle, and at the foot the version, the account link and the settings
// button. It reports what the user asks for; the start screen decides what happens.
class TAbaLogin : public QWidget
{
    Q_OBJECT
public:
    explicit TAbaLogin(QWidget *parent = nullptr);

    QLineEdit *usuario() const { return Edt_tab2_usuario; }
    // The remembered e-mail in its field, read from the start.
    void mostraEmailLembrado();
    QLineEdit *senha() const { return Edt_tab2_senha; }
    // Tab goes e-mail, password, "ACESSAR"; set once the tab is in its window.
    void ordenaFoco();
    // Focus to the e-mail box, or to the password box when only the password is missing.
    void focaPrimeiroVazio();
    bool temFoco() const;

    // The stay-connected toggle: the tick shows when on, the empty box when off.
    bool conectado() const;
    void setConectado(bool on);

    // The last refusal text, kept in the login block's text tag.
    QString recusa() const;
    void setRecusa(const QString &texto);

    void setVersao(const QString &texto);
    void setConfiguracoesVisivel(bool visivel);
    QObject *botaoConfiguracoes() const;
    // Bottom margin of the login block (larger while an on-screen keyboard is up).
    void setMargemInferior(int margem);

signals:
    void acessar();
    void conectadoClicado();
    void criarConta();
    void configuracoes();

private:
    void buildAcesso(QWidget *centro);
    void buildConectado(QWidget *centro);
    void buildRodape(QVBoxLayout *v);

    QWidget *Lyt_tab2_acesso = nullptr;
    QVBoxLayout *Lyt_tab2_margem = nullptr;
    QLineEdit *Edt_tab2_usuario = nullptr, *Edt_tab2_senha = nullptr;
    QPushButton *Sbt_tab2_acessar = nullptr;
    TClickLabel *Img_tab2_conectado_sim = nullptr, *Img_tab2_conectado_nao = nullptr;
    TClickLabel *Lbl_tab2_conectado = nullptr;
    QLabel *Lbl_tab2_versao = nullptr;
    TClickLabel *Lbl_tab2_criarconta = nullptr;
    TClickLabel *Sbt_tab2_configuracoes = nullptr;
};

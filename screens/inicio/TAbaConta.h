#pragma once

#include "TMemTable.h"
#include "TMenusConta.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TActionSheet;
class TClickLabel;
class TContratoConta;
class TControleInicio;
class TFancyDialog;
class TGravacaoConta;
class TLinhasConta;
struct TUsuario;

// The start screen's account tab (Tab_configuracoes): the rows of the account record with
// their edit icons, the terms, the save button, the disconnect link, the error line and the
// version lines. Disconnecting, going back and showing the option menus are the start
// screen's.
class TAbaConta : public QWidget
{
    Q_OBJECT
public:
    explicit TAbaConta(QWidget *parent = nullptr);
    // The start screen's message dialog and background work, which the save uses.
    void liga(TFancyDialog *fancy, TControleInicio *controle);

    // Create mode: title "Criar Conta", the terms, "CADASTRAR", every row empty and editable,
    // no password row.
    void modoCriar();
    // Update mode: title "Configurações", the disconnect link, "ATUALIZAR".
    void modoAtualizar();
    // The form scrolled to its top on the account shown: its e-mail fixed and its password row
    // shown; with no account, the e-mail typed at the login is remembered as the new account's
    // and there is no password row. Throws ZnError when the settings cannot keep that e-mail.
    void abreParaEditar(const QString &emailDoLogin);
    bool linhaSenhaVisivel() const;
    // Create mode shows the terms.
    bool modoCriacao() const;

    // The rows from the current record of `usuario`, or all empty when it has none; the
    // device code goes into the record a save sends.
    void preenche(TMemTable usuario, const QString &codigoAparelho);
    // The option menu of a row, on `host`: picking an item writes it into the row.
    TActionSheet *criaMenu(QWidget *host, TEscolhaConta qual);

    // The first save check that fails, as its message; empty when the form can be saved.
    QString faltando() const;
    // The record to send.
    TUsuario usuario() const;
    QString email() const;
    void limpaEmail();
    void setErro(const QString &texto);
    void setPermissoes(const QString &texto);
    void setVersao(const QString &texto);
    void setSistema(const QString &texto);
    QString versao() const;
    QString sistema() const;

    QObject *botaoVoltar() const;
    QObject *linkDesconectar() const;

signals:
    void voltar();
    void desconectar();
    void escolher(TEscolhaConta qual);
    // A save has ended well: the account is to be read again.
    void gravado();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCabecalho(QVBoxLayout *v);
    void buildFormulario(QVBoxLayout *v);
    void buildGravar(QVBoxLayout *form);

    TGravacaoConta *m_gravacao = nullptr;
    TClickLabel *Sbt_tab3_voltar = nullptr;
    QLabel *Lbl_tab3_zn4 = nullptr, *Lbl_tab3_titulo = nullptr;
    TClickLabel *Sbt_tab3_salvar = nullptr;
    QScrollArea *Vsb_tab3 = nullptr;
    QWidget *Lyt_tab3_cadastro = nullptr;
    TLinhasConta *Lyt_tab3_config = nullptr;
    TContratoConta *Lyt_contrato = nullptr;
    QPushButton *Sbt_tab3_gravar = nullptr;
    TClickLabel *Lbl_tab3_desconectar = nullptr;
    QLabel *Lbl_tab3_erro = nullptr;
    QLabel *Lbl_tab3_versao = nullptr, *Lbl_tab3_sistema = nullptr;
};

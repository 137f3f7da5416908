#pragma once

#include "TMemTable.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TActionSheet;
class TClickLabel;
class TControleInicio;
class TFancyDialog;
struct TUsuario;

// The start screen's account tab (Tab_configuracoes): the rows of the account record with
// their edit icons, the terms, the save button, the disconnect link, the error line and the
// version lines. It opens the field editor for a row and checks what comes back; saving,
// disconnecting, going back and the option menus are the start screen's.
class TAbaConta : public QWidget
{
    Q_OBJECT
public:
    // The rows filled from an option menu.
    enum Escolha { Ramo, Regime, Origem };

    explicit TAbaConta(QWidget *parent = nullptr);
    // The start screen's message dialog and background work, which the save uses.
    void liga(TFancyDialog *fancy, TControleInicio *controle);

    // Create mode: title "Criar Conta", the terms, "CADASTRAR", every row empty and editable,
    // no password row.
    void modoCriar();
    // Update mode: title "Configurações", the disconnect link, "ATUALIZAR".
    void modoAtualizar();
    void rolaParaTopo();
    void setEmailEditavel(bool editavel);
    void setLinhaSenhaVisivel(bool visivel);
    bool linhaSenhaVisivel() const;
    // Create mode shows the terms.
    bool modoCriacao() const;

    // The rows from the current record of `usuario`, or all empty when it has none; the
    // device code goes into the record a save sends.
    void preenche(TMemTable usuario, const QString &codigoAparelho);
    void setEscolha(Escolha qual, const QString &texto);
    // The option menu of a row, on `host`: picking an item writes it into the row.
    TActionSheet *criaMenu(QWidget *host, Escolha qual);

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
    void escolher(TAbaConta::Escolha qual);
    // A save has ended well: the account is to be read again.
    void gravado();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCabecalho(QVBoxLayout *v);
    void buildFormulario(QVBoxLayout *v);
    void buildLinhas(QVBoxLayout *lista);
    void buildContrato(QVBoxLayout *form);
    void buildGravar(QVBoxLayout *form);
    void ligaEditores();

    // The first save check that fails, as its message; empty when the form can be saved.
    QString faltando() const;
    // The record to send.
    TUsuario usuario() const;
    void Sbt_tab3_salvarClick();
    void ClikSim_Atualiza_Config();
    void Fim_Grava_Usuario(bool ok, const QString &erro, bool gravou);
    void Erro(const QString &mensagem);
    void Seleciona_Menu(TActionSheet *menu, Escolha qual, const QString &texto);
    void Lbl_aceitoClick();
    void Abrir_Editor(QLabel *destino, int tipo, const QString &titulo, const QString &prompt,
        const QString &tam, void (TAbaConta::*callback)(QObject *));
    void Mascara_Senha(QObject *Sender);
    void Valida_Celular(QObject *Sender);
    void Valida_Cep(QObject *Sender);

    TFancyDialog *fancy = nullptr;
    TControleInicio *m_controle = nullptr;
    QString m_codigoAparelho;

    TClickLabel *Sbt_tab3_voltar = nullptr;
    QLabel *Lbl_tab3_zn4 = nullptr, *Lbl_tab3_titulo = nullptr;
    TClickLabel *Sbt_tab3_salvar = nullptr;
    QScrollArea *Vsb_tab3 = nullptr;
    QWidget *Lyt_tab3_cadastro = nullptr, *Lyt_tab3_config = nullptr;
    QWidget *Lyt_tab3_linha_senha = nullptr;
    QLabel *Lbl_tab3_email = nullptr, *Lbl_tab3_usuario = nullptr, *Lbl_tab3_senha = nullptr,
           *Lbl_tab3_celular = nullptr, *Lbl_tab3_empresa = nullptr, *Lbl_tab3_ramo = nullptr,
           *Lbl_tab3_regime = nullptr, *Lbl_tab3_origem = nullptr, *Lbl_tab3_cep = nullptr,
           *Lbl_tab3_permissoes = nullptr;
    TClickLabel *Img_tab3_email = nullptr, *Img_tab3_usuario = nullptr, *Img_tab3_senha = nullptr,
                *Img_tab3_celular = nullptr, *Img_tab3_empresa = nullptr, *Img_tab3_ramo = nullptr,
                *Img_tab3_regime = nullptr, *Img_tab3_origem = nullptr, *Img_tab3_cep = nullptr;
    QWidget *Lyt_contrato = nullptr;
    TClickLabel *Img_tab3_contrato_nao = nullptr, *Img_tab3_contrato_sim = nullptr;
    TClickLabel *Lbl_aceito = nullptr, *Lbl_contrato = nullptr;
    QLabel *Lbl_inf = nullptr;
    QPushButton *Sbt_tab3_gravar = nullptr;
    TClickLabel *Lbl_tab3_desconectar = nullptr;
    QLabel *Lbl_tab3_erro = nullptr;
    QLabel *Lbl_tab3_versao = nullptr, *Lbl_tab3_sistema = nullptr;
};

#pragma once
// The rows of the account form (Lyt_tab3_config): e-mail, user, password, phone, company,
// segment, regime, origin and postal code, each with its edit or list icon, and the hidden
// permissions text. They hold the record a save sends.

#include "TMemTable.h"
#include "TMenusConta.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
class TClickLabel;
class TEditoresConta;
struct TUsuario;

class TLinhasConta : public QWidget
{
    Q_OBJECT

public:
    explicit TLinhasConta(QWidget *parent = nullptr);

    // The values from the current record of `usuario`, or all empty when it has none; the
    // device code goes into the record a save sends.
    void preenche(TMemTable usuario, const QString &codigoAparelho);
    // Every value empty but the password's, whose row a new account does not show.
    void limpa();
    void setEscolha(TEscolhaConta qual, const QString &texto);
    void setEmailEditavel(bool editavel);
    void setLinhaSenhaVisivel(bool visivel);
    bool linhaSenhaVisivel() const;
    QString email() const;
    void limpaEmail();
    void setPermissoes(const QString &texto);

    // The first required value left empty, as its message; empty when all are filled.
    QString faltando() const;
    // The record to send; `comSenha` false for a new account, whose password the server makes.
    TUsuario usuario(bool comSenha) const;

signals:
    void escolher(TEscolhaConta qual);
    // An edited value failed its check and was cleared.
    void invalido(const QString &mensagem);

private:
    void buildLinhas(QVBoxLayout *lista);
    void ligaEditores();

    TEditoresConta *m_editores = nullptr;
    QString m_codigoAparelho;
    QWidget *Lyt_tab3_linha_senha = nullptr;
    QLabel *Lbl_tab3_email = nullptr, *Lbl_tab3_usuario = nullptr, *Lbl_tab3_senha = nullptr,
           *Lbl_tab3_celular = nullptr, *Lbl_tab3_empresa = nullptr, *Lbl_tab3_ramo = nullptr,
           *Lbl_tab3_regime = nullptr, *Lbl_tab3_origem = nullptr, *Lbl_tab3_cep = nullptr,
           *Lbl_tab3_permissoes = nullptr;
    TClickLabel *Img_tab3_email = nullptr, *Img_tab3_usuario = nullptr, *Img_tab3_senha = nullptr,
                *Img_tab3_celular = nullptr, *Img_tab3_empresa = nullptr, *Img_tab3_ramo = nullptr,
                *Img_tab3_regime = nullptr, *Img_tab3_origem = nullptr, *Img_tab3_cep = nullptr;
};

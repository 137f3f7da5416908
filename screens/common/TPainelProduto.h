#pragma once
// The product panel (`Lyt_central` on the consultation window, page 0 of the detail
// window): a header band with "Copia Prod." (`Rct_copia1`), the title `Lbl_tit_nota`
// (whose "hint" property holds the invoice-type code) and "SAT / NFCe" (`Rct_nota`); the
// product picture `Img_produto`, the description `Lbl_produto` and the tax rows, among them
// the IBS/CBS row `Sbt_reforma` (TLinhaReforma) under the NCM it is derived from.
//
// The panel only lays the controls out; the host connects the buttons' clicked() and
// fills the texts through Preenche_Paineis (TPainelNota.h).

#include <QWidget>

class QLabel;
class QPushButton;
class TFoto;
class TLinhaReforma;
class TRotuloAjustado;

class TPainelProduto : public QWidget
{
    Q_OBJECT

public:
    // `alturaFoto`: 160 on the consultation window, 170 on the detail window.
    explicit TPainelProduto(int alturaFoto = 160, QWidget *parent = nullptr);

    TRotuloAjustado *Lbl_tit_nota;
    QPushButton *Rct_copia1;
    QPushButton *Rct_nota;
    TFoto *Img_produto;
    QLabel *Lbl_produto;
    QLabel *Lbl_barras;
    QLabel *Lbl_ncm;
    TLinhaReforma *Sbt_reforma;
    QLabel *Lbl_reforma; // the value label of Sbt_reforma
    QLabel *Lbl_cest;
    QLabel *Lbl_icms;
    QLabel *Lbl_aliq_icms;
    QLabel *Lbl_cst;
    QLabel *Lbl_reducao;
    QLabel *Lbl_pis;
    QLabel *Lbl_cst_ent_sai;
    QLabel *Lbl_receita;
    QLabel *Lbl_pis_cof;

private:
    QWidget *criaCabecalho();
};

// A dark-blue panel-header button with an icon and a white caption.
QPushButton *Cria_Botao_Painel(
    const QString &nome, const QString &texto, const QString &icone, QWidget *parent);
// The "Copia Prod." button, the same on the product panel and the invoice panel.
QPushButton *Cria_Botao_Copia(const QString &nome, QWidget *parent);

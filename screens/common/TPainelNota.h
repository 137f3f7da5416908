#pragma once
// The invoice-data panel (page 5 of the consultation window, page 1 of the detail window):
// the product repeated in an upper panel (header with "Copia Prod." `Rct_copia2` and
// "Nota Ent/Sai" `Rct_tipo_nota`, picture, description, barcode, NCM, CEST, ICMS) and the
// invoice data for the chosen invoice type in a lower panel (two title lines, CFOP, rate,
// CST, reduction).
//
// Preenche_Paineis fills both panels from one answer record, in the order the user sees
// the product take shape: description, barcode, NCM and its IBS/CBS row, CEST, ICMS; their
// copies on the invoice page; the invoice rows; the remaining tax rows; the invoice type's name.

#include <QWidget>

class QLabel;
class QPushButton;
class TFoto;
class TPainelProduto;
struct TDadosProduto;

class TPainelNota : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelNota(QWidget *parent = nullptr);

    QPushButton *Rct_copia2;
    QPushButton *Rct_tipo_nota;
    TFoto *Img_produto_nota;
    QLabel *Lbl_produto_nota;
    QLabel *Lbl_barras_nota;
    QLabel *Lbl_ncm_nota;
    QLabel *Lbl_cest_nota;
    QLabel *Lbl_icms_nota;
    QLabel *Lbl_tit_produto_nota1;
    QLabel *Lbl_tit_produto_nota2;
    QLabel *Lbl_cfop_nota;
    QLabel *Lbl_aliq_icms_nota;
    QLabel *Lbl_cst_nota;
    QLabel *Lbl_reducao_nota;

private:
    QWidget *buildCabecalho();
    QWidget *buildTopo();
    QWidget *buildTituloNota();
};

void Preenche_Paineis(TPainelProduto &produto, TPainelNota &nota, const TDadosProduto &dados);

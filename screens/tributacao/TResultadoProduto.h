#pragma once
// The result area of the consultation window's product page: the start pictures before any
// lookup, the not-found picture, or the product panel of the answer; one of them at a time.

#include <QWidget>

class TFoto;
class TFrm_tributacao;
class TPainelProduto;

class TResultadoProduto : public QWidget
{
    Q_OBJECT

public:
    explicit TResultadoProduto(TFrm_tributacao *janela);

    TPainelProduto *painel() const { return Lyt_central; }

    void mostraInicio(); // the start pictures
    void mostraSemProduto(); // the not-found picture
    void mostraProduto(); // the product panel
    void escondeSemProduto();
    bool semProduto() const; // the not-found picture is up

private:
    TFoto *Img_SemProduto = nullptr;
    QWidget *Lyt_inicialPro_ajuda = nullptr;
    QWidget *Lyt_inicialPro_zn4 = nullptr;
    TPainelProduto *Lyt_central = nullptr;
};

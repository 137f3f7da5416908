#pragma once
// The consultation window's invoice page: the invoice data of the product on display for the
// chosen invoice type, under a toolbar whose back button returns to the product page.

#include <QWidget>

class TFrm_tributacao;
class TPainelNota;

class TPaginaNota : public QWidget
{
    Q_OBJECT

public:
    explicit TPaginaNota(TFrm_tributacao *janela);

    TPainelNota *painel() const { return m_painel; }

private:
    TPainelNota *m_painel = nullptr;
};

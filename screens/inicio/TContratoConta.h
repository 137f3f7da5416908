#pragma once
// The terms of a new account (Lyt_contrato): the check box the user ticks to accept them,
// the link that opens them, and the note on the accuracy of the tax information.

#include <QWidget>

class QLabel;
class TClickLabel;

class TContratoConta : public QWidget
{
    Q_OBJECT

public:
    explicit TContratoConta(QWidget *parent = nullptr);

    bool aceito() const;

private:
    void Lbl_aceitoClick();

    TClickLabel *Img_tab3_contrato_nao = nullptr, *Img_tab3_contrato_sim = nullptr;
    TClickLabel *Lbl_aceito = nullptr, *Lbl_contrato = nullptr;
    QLabel *Lbl_inf = nullptr;
};

#pragma once
// A one-line label that paints its text at a lower font size, down to a floor, when the
// text does not fit its width: panel titles such as "NOTA VAVOZO OUTRAS" stay whole in a
// 400-wide window. The text is set through the ordinary QLabel::setText.

#include <QLabel>

class TRotuloAjustado : public QLabel
{
    Q_OBJECT

public:
    TRotuloAjustado(int tamanho, int tamanhoMinimo, QWidget *parent = nullptr);

    // The point size the current text is painted with at the current width.
    int tamanhoAjustado() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tamanho;
    int m_minimo;
};

#pragma once
// One row of a product panel: a title at the left (110 wide, blue, right-aligned), the
// value (grey) and a thin separator line under it.

#include <QWidget>

class QLabel;

class TLinhaPainel : public QWidget
{
    Q_OBJECT

public:
    // The value label carries `nomeValor` as its objectName.
    TLinhaPainel(const QString &titulo, const QString &nomeValor, QWidget *parent = nullptr);

    QLabel *titulo() const { return m_titulo; }
    QLabel *valor() const { return m_valor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_titulo;
    QLabel *m_valor;
};

#pragma once
// One row of a product panel: a one-line title at the left (blue, right-aligned), the
// value (grey) and a thin separator line under it. The rows of a panel share one title
// width, that of their longest title (see alinhaTitulos), so the values start in one column.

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

    // Gives every row's title the width of the widest title among them (at least the
    // panel's usual title width).
    static void alinhaTitulos(const QList<TLinhaPainel *> &linhas);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_titulo;
    QLabel *m_valor;
};

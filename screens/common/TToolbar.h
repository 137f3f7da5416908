#pragma once
// The toolbar at the top of every page of the product windows: a band 60 high in the
// toolbar blue with the brand line "ZN4 VAVOZO" above the page title, and an optional back
// button at its left.

#include <QWidget>

class QLabel;
class QToolButton;

class TToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit TToolbar(const QString &titulo, QWidget *parent = nullptr);

    // Adds the back button (objectName `nome`) at the left; its clicked() is the caller's.
    QToolButton *adicionaVoltar(const QString &nome);

    QLabel *titulo() const { return m_titulo; }
    QToolButton *voltar() const { return m_voltar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_marca = nullptr;
    QLabel *m_titulo = nullptr;
    QToolButton *m_voltar = nullptr;
};

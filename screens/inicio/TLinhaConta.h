#pragma once
// A row of the account form (title, value, separator and its edit or list icon) that takes
// clicks as a whole: a click anywhere on the row does what a click on its icon does, while
// the icon is shown (the e-mail row of an existing account has none, and does nothing).

#include "TClickLabel.h"

#include <QPointer>
#include <QWidget>

class TLinhaConta : public QWidget
{
    Q_OBJECT

public:
    explicit TLinhaConta(QWidget *parent = nullptr);

    // The row's icon: a click on the row is a click on it.
    void setIcone(TClickLabel *icone);
    TClickLabel *icone() const { return m_icone; }
    // Whether a click on the row does anything now.
    bool ativa() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<TClickLabel> m_icone;
    bool m_pressionada = false;
};

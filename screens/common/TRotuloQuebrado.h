#pragma once
// A word-wrapped plain-text label that remembers its last height-for-width answer.
// QLabel lays its text out again in a text document each time a layout asks it for a
// height, and a layout pass over a panel asks every row several times, although the width
// seldom changes: the answer is kept until the text or the width changes, or the font, the
// style or the contents margins (margin and indent are meant to be set once, at creation).

#include <QLabel>

class TRotuloQuebrado : public QLabel
{
    Q_OBJECT

public:
    explicit TRotuloQuebrado(QWidget *parent = nullptr);
    explicit TRotuloQuebrado(const QString &texto, QWidget *parent = nullptr);

    int heightForWidth(int largura) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable int m_largura = -1;
    mutable int m_altura = 0;
    mutable QString m_texto;
};

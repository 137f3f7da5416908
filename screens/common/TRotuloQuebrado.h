#pragma once
// A word-wrapped plain-text label that remembers its last height-for-width answers.
// QLabel lays its text out again in a text document each time a layout asks it for a
// height, and a layout pass over a panel asks every row several times, at the width of the
// row with and without the scroll bar: the last two answers are kept until the font, the
// style or the contents margins change (margin and indent are meant to be set once, at
// creation). The text is part of each answer's key.

#include <QLabel>

#include <array>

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
    struct Resposta
    {
        int largura = -1;
        QString texto;
        int altura = 0;
    };
    mutable std::array<Resposta, 2> m_respostas; // the most recent first
};

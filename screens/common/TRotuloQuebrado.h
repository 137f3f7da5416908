#pragma once
// A word-wrapped plain-text label that answers layouts cheaply.
// QLabel lays its text out again in a text document each time a layout asks it for a
// height, and a layout pass over a panel asks every row several times, at the width of the
// row with and without the scroll bar: the last two answers are kept until the font, the
// style or the contents margins change (margin and indent are meant to be set once, at
// creation). The text is part of each answer's key.
// Its size hints come from the font's metrics, not from text-document layouts (QLabel makes
// at least five of them for each new text): the minimum is the widest piece of text that
// cannot be broken on one line, the preferred size the text on one line (at most 80
// characters wide). A label in a layout gets its height from heightForWidth, so these only
// bound its width.

#include <QLabel>

#include <array>

class TRotuloQuebrado : public QLabel
{
    Q_OBJECT

public:
    explicit TRotuloQuebrado(QWidget *parent = nullptr);
    explicit TRotuloQuebrado(const QString &texto, QWidget *parent = nullptr);

    int heightForWidth(int largura) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Resposta
    {
        int largura = -1;
        QString texto;
        int altura = 0;
    };
    struct Dicas
    {
        bool validas = false;
        QString texto;
        QSize minima;
        QSize ideal;
    };
    const Dicas &dicas() const;
    QSize comMargens(QSizeF texto) const;

    mutable std::array<Resposta, 2> m_respostas; // the most recent first
    mutable Dicas m_dicas;
};

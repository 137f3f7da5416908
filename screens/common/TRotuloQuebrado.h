#pragma once
// A word-wrapped plain-text label that answers layouts cheaply.
// QLabel answers each layout question with text-document layouts: two for each height asked
// (the text laid out at the width asked, then again at the width it is painted at), at least
// five for the size hints of each new text. This label lays its text out in lines directly,
// as the document would (the same breaks and line heights): a height is one layout; the
// minimum size is the widest run of text that cannot be broken, on the lines that the
// paragraphs take; the preferred size the text on one line (at most 80 characters wide).
// A layout pass over a panel asks every row several times, at the width of the row with and
// without the scroll bar: the last two heights are kept until the font, the style or the
// contents margins change (margin and indent are meant to be set once, at creation). The text
// is part of each answer's key.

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
    struct Folga
    {
        int horizontal = 0;
        int vertical = 0;
    };
    struct Dicas
    {
        bool validas = false;
        QString texto;
        QSize minima;
        QSize ideal;
    };
    const Dicas &dicas() const;
    int alturaPara(const QString &texto, int largura) const;
    Folga folga() const;
    QSize comFolga(QSizeF texto) const;

    mutable std::array<Resposta, 2> m_respostas; // the most recent first
    mutable Dicas m_dicas;
};

#pragma once
// The consultation window's bottom navigation bar: a top border and five entries (product,
// the three catalogues, "Mais"), the entry of the page on display brighter than the others.

#include "TRectangle.h"

#include <QList>

class TBarraNavegacao : public TRectangle
{
    Q_OBJECT

public:
    explicit TBarraNavegacao(QWidget *parent);

    // The entry of page `indice` (its Tag); null when there is none.
    TRectangle *entrada(int indice) const { return m_entradas.value(indice); }
    // Marks `entrada` as the page on display.
    void seleciona(const TRectangle *entrada);

signals:
    void entradaClicada(TRectangle *entrada);

private:
    QList<TRectangle *> m_entradas;
};

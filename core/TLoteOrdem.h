#pragma once

#include <QList>
#include <QStringList>

// The order of a batch's lines by one column of its results, as the table shows it sorted:
// in a numeric column the cells that read as numbers (pt-BR, "1,65") by value and before
// every text; texts in the order of the user's language (QString::localeAwareCompare:
// accents and case after the letters, "Ág0" beside "agua"); equal cells in the list's order.
//
// A table of 100,000 lines sorts within a frame: each distinct text is compared with the
// others once, not at every step of the sort, and texts made of digits alone (codes, the
// usual cell) are ordered by a number that keeps their order instead of a collation.
class TLoteOrdem
{
public:
    // The indexes of `textos` (one per line) in ascending order.
    static QList<int> crescente(const QStringList &textos, bool numerica);
};

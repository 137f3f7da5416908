#include "TLoteOrdem.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Up to 15 digits a double holds exactly; up to 18 the order key below fits 64 bits.
constexpr qsizetype kDigitosExatos = 15;
constexpr qsizetype kDigitosNaChave = 18;

bool soDigitos(const QString &t, qsizetype maximo)
{
    return !t.isEmpty() && t.size() <= maximo
        && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A text of digits alone as a number in base 11 over 18 places, each digit as 1..10 and a
// place past the end as 0: "12" < "123" < "13", the order a collation gives them (digits
// weigh in their own order and a text that ends first comes first).
quint64 chaveDeDigitos(const QString &t)
{
    quint64 k = 0;
    for (qsizetype p = 0; p < kDigitosNaChave; ++p)
        k = k * 11 + (p < t.size() ? quint64(t.at(p).unicode() - u'0' + 1) : 0);
    return k;
}

// A numeric column's cell as a number, as the table reads it; none for a text.
std::optional<double> numeroDe(const QString &t, const QLocale &local)
{
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = local.toDouble(t, &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

using Par = std::pair<quint64, int>; // an order key and a line

// Sorts by key, equal keys in the order they come (the list's): 16 bits at a time, from
// the lowest, each pass one count and one move of every pair; a pass whose 16 bits are the
// same for all is skipped. Linear where a comparison sort of 100,000 pairs is not.
void ordenaPorChave(std::vector<Par> &pares)
{
    std::vector<Par> outro(pares.size());
    std::vector<size_t> inicio(65537);
    for (int deslocamento = 0; deslocamento < 64; deslocamento += 16) {
        std::fill(inicio.begin(), inicio.end(), 0);
        for (const Par &p : pares)
            ++inicio[((p.first >> deslocamento) & 0xFFFF) + 1];
        if (std::any_of(inicio.cbegin(), inicio.cend(), [&](size_t n) { return n == pares.size(); }))
            continue;
        for (size_t k = 1; k < inicio.size(); ++k)
            inicio[k] += inicio[k - 1];
        for (const Par &p : pares)
            outro[inicio[(p.first >> deslocamento) & 0xFFFF]++] = p;
        pares.swap(outro);
    }
}

// A number as a key in its order (IEEE 754 bits, negatives reversed); 0 and -0 alike.
quint64 chaveDeNumero(double v)
{
    if (v == 0)
        v = 0;
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

// The lines whose texts are not made of digits alone: each distinct text compared with the
// others once; then the lines by the rank of their text, equal texts in the list's order.
std::vector<Par> ordenaTextos(const QStringList &textos, const std::vector<int> &linhas)
{
    QHash<QString, int> indice;
    QList<QString> distintos;
    std::vector<Par> porLinha;
    porLinha.reserve(linhas.size());
    const QString *anterior = nullptr; // a line's text is often the one above it, shared
    for (const int l : linhas) {
        const QString &t = textos.at(l);
        if (anterior && t.constData() == anterior->constData() && t.size() == anterior->size()) {
            porLinha.emplace_back(porLinha.back().first, l);
            continue;
        }
        anterior = &t;
        auto it = indice.constFind(t);
        if (it == indice.cend()) {
            it = indice.insert(t, int(distintos.size()));
            distintos.append(t);
        }
        porLinha.emplace_back(quint64(it.value()), l);
    }
    std::vector<int> ordem(distintos.size());
    for (int d = 0; d < distintos.size(); ++d)
        ordem[d] = d;
    std::sort(ordem.begin(), ordem.end(),
        [&](int a, int b) { return QString::localeAwareCompare(distintos.at(a), distintos.at(b)) < 0; });
    // Texts the collation holds equal share a rank.
    std::vector<quint64> rank(distintos.size());
    for (size_t i = 0; i < ordem.size(); ++i) {
        const bool igual
            = i > 0 && QString::localeAwareCompare(distintos.at(ordem[i - 1]), distintos.at(ordem[i])) == 0;
        rank[ordem[i]] = i == 0 ? 0 : rank[ordem[i - 1]] + (igual ? 0 : 1);
    }
    for (Par &p : porLinha)
        p.first = rank[p.first];
    ordenaPorChave(porLinha);
    return porLinha;
}

// Merges the lines of digit texts (by their key) with the other texts (by rank), both in
// order: each run of equal other texts is placed among the digit texts by a binary search,
// and lines whose texts the collation holds equal keep the list's order.
QList<int> intercala(
    const QStringList &textos, const std::vector<Par> &digitos, const std::vector<Par> &outros)
{
    QList<int> saida;
    saida.reserve(qsizetype(digitos.size()) + qsizetype(outros.size()));
    auto d = digitos.cbegin();
    for (auto o = outros.cbegin(); o != outros.cend();) {
        const auto fimDoGrupo
            = std::find_if(o, outros.cend(), [&](const Par &p) { return p.first != o->first; });
        const QString &texto = textos.at(o->second);
        const auto cmp
            = [&](const Par &p) { return QString::localeAwareCompare(textos.at(p.second), texto); };
        const auto menores
            = std::partition_point(d, digitos.cend(), [&](const Par &p) { return cmp(p) < 0; });
        const auto iguais
            = std::partition_point(menores, digitos.cend(), [&](const Par &p) { return cmp(p) == 0; });
        for (; d != menores; ++d)
            saida.append(d->second);
        std::vector<int> empate;
        for (; d != iguais; ++d)
            empate.push_back(d->second);
        for (; o != fimDoGrupo; ++o)
            empate.push_back(o->second);
        std::sort(empate.begin(), empate.end());
        for (const int l : empate)
            saida.append(l);
    }
    for (; d != digitos.cend(); ++d)
        saida.append(d->second);
    return saida;
}

} // namespace

QList<int> TLoteOrdem::crescente(const QStringList &textos, bool numerica)
{
    const QLocale local;
    std::vector<Par> numeros;
    std::vector<Par> digitos;
    std::vector<int> outros;
    QHash<QString, std::optional<double>> lidos; // a numeric column's other cells, read once each
    for (int l = 0; l < textos.size(); ++l) {
        const QString &t = textos.at(l);
        if (numerica && soDigitos(t, kDigitosExatos)) {
            numeros.emplace_back(chaveDeNumero(double(t.toLongLong())), l);
            continue;
        }
        if (numerica && !t.isEmpty()) {
            auto it = lidos.find(t);
            if (it == lidos.end())
                it = lidos.insert(t, numeroDe(t, local));
            if (*it) {
                numeros.emplace_back(chaveDeNumero(**it), l);
                continue;
            }
        }
        if (soDigitos(t, kDigitosNaChave))
            digitos.emplace_back(chaveDeDigitos(t), l);
        else
            outros.push_back(l);
    }
    ordenaPorChave(numeros);
    ordenaPorChave(digitos);
    QList<int> ordem;
    ordem.reserve(textos.size());
    for (const auto &n : numeros)
        ordem.append(n.second);
    ordem += intercala(textos, digitos, ordenaTextos(textos, outros));
    return ordem;
}

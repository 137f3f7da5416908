// Any bytes as a product list: the reader never fails, stays within its caps, and the list it
// gives makes a batch whose every line points at a code it holds.
#include "TLeitorLista.h"
#include "TLote.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TListaLida lida = TLeitorLista::lerBytes(bytes);
    if (!lida.ok) {
        if (lida.erro.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    const TLote lote(lida, QStringLiteral("S000000"));
    for (int i = 0; i < lote.linhas().size(); ++i) {
        const int consulta = lote.linhas().at(i).consulta;
        if (consulta >= lote.consultas().size())
            __builtin_trap();
    }
    // Pasted text goes through the same reader.
    (void)TLeitorLista::lerTexto(QString::fromUtf8(bytes));
    return 0;
}

// Any bytes as the entries of a list's work file (after a first line naming the list): reading
// never fails, and only an entry that holds an answer is put into the batch.
#include "TDiarioLote.h"
#include "TLeitorLista.h"
#include "TLote.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TLote base(
        TLeitorLista::lerBytes("7891000100103\n7896004000015\n78912939\n"), QStringLiteral("S000000"));
    static const QString caminho = QDir::temp().filePath(QStringLiteral("zn4-fuzz-diario.jsonl"));
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write("{\"lote\":\"x\"}\n");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const TDiarioLote diario(caminho);
    const TDiarioLote::Guardadas guardadas
        = diario.carrega(QStringLiteral("x"), QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
        if (it.value().situacao == TSituacaoLote::Encontrado && it.value().registro.isEmpty())
            __builtin_trap(); // "found" without a record is no answer
    }
    TLote lote = base;
    const TDiarioLote::Aplicadas aplicadas = TDiarioLote::aplica(lote, guardadas);
    if (aplicadas.respostas > lote.consultas().size())
        __builtin_trap();
    return 0;
}

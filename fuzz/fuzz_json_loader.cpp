// Any bytes as an API answer: the loader either fills rows or raises ZnError, never crashes,
// and what it stored has the kind of its field.
#include "TMemTable.h"
#include "ZnError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const TMemTable layouts[]
        = { TMemTable::usuarioLayout(), TMemTable::produtosConsLayout(), TMemTable::catalogoLayout(u'P') };
    for (TMemTable table : layouts) {
        table.Open();
        try {
            table.LoadFromJson(body);
        } catch (const ZnError &) {
        }
        for (int row = 0; row < table.RecordCount(); ++row) {
            for (const TField &field : table.fields()) {
                const QVariant v = table.value(row, field.name);
                if (v.isNull())
                    continue;
                const int type = v.metaType().id();
                const int want = field.kind == TField::Text ? QMetaType::QString
                    : field.kind == TField::Integer         ? QMetaType::Int
                                                            : QMetaType::Double;
                if (type != want)
                    __builtin_trap();
            }
        }
    }
    return 0;
}

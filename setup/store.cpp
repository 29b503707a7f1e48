#include "store.h"

Error readEmbedded(const Embedded* table, size_t count, const Sv& name, Bytes* out) {
    for (size_t i = 0; i < count; i++) {
        if (!table[i].name.eq(name)) continue;
        out->data = table[i].data;
        out->size = size_t(table[i].end - table[i].data);
        return Error();
    }
    return fail("open", name, errorFileNotFound);
}

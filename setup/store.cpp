#include "store.h"

namespace {
constexpr uint32_t isAFolder = 5;     // ERROR_ACCESS_DENIED, as reading a folder gives
}  // namespace

Error readEmbedded(const Embedded* table, size_t count, const Sv& name, Bytes* out) {
    for (size_t i = 0; i < count; i++) {
        if (!table[i].name.eq(name)) continue;
        if (!table[i].data) return fail("open", name, isAFolder);
        out->data = table[i].data;
        out->size = *table[i].size;
        return Error();
    }
    return fail("open", name, errorFileNotFound);
}

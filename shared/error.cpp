#include "error.h"

Str errorText(const Error& e) {
    Str s(Sv::z(e.op));
    s.add(" ").add(e.path).add(": ").add(describeError(e.code));
    return s;
}

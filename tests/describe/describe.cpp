// The programs' own description of Windows error codes, for the tests to hold
// against their oracle: built like the programs, on their run time, it writes
// describeError of each code in VARNO_CODES (decimal, blank-separated) to the
// file VARNO_OUT, one per line in UTF-8.
#include "describe.h"
#include "env.h"
#include "write.h"

int main() {
    Str codes = envGet("VARNO_CODES");
    Str out;
    uint32_t code = 0;
    bool digits = false;
    for (size_t i = 0; i <= codes.size(); i++) {
        char c = i < codes.size() ? codes[i] : ' ';
        if (c >= '0' && c <= '9') {
            code = code * 10 + uint32_t(c - '0');
            digits = true;
        } else if (digits) {
            out.add(describeError(code)).add('\n');
            code = 0, digits = false;
        }
    }
    Str path = envGet("VARNO_OUT");
    return writeWhole(path, out.cString(), out.size()) ? 1 : 0;
}

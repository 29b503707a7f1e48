#include "cmdline.h"

namespace {

bool hasBlank(const Sv& s) {
    for (size_t i = 0; i < s.n; i++)
        if (s[i] == ' ' || s[i] == '\t') return true;
    return false;
}

}  // namespace

void addArg(Str& line, const Sv& arg) {
    bool quote = arg.empty() || hasBlank(arg);  // an empty argument is written ""
    if (quote) line.add('"');
    size_t slashes = 0;  // the run of backslashes just written
    for (size_t i = 0; i < arg.n; i++) {
        char c = arg[i];
        if (c == '\\') {
            slashes++;
        } else {
            // A double quote gets a backslash, and the run before it is doubled.
            if (c == '"')
                for (size_t k = 0; k <= slashes; k++) line.add('\\');
            slashes = 0;
        }
        line.add(c);
    }
    if (quote) {
        // The run before the closing quote is doubled too.
        for (size_t k = 0; k < slashes; k++) line.add('\\');
        line.add('"');
    }
}

Str commandLine(const Sv& program, const Sv* args, size_t n) {
    Str line;
    bool quote = hasBlank(program);
    if (quote) line.add('"');
    line.add(program);
    if (quote) line.add('"');
    for (size_t i = 0; i < n; i++) {
        line.add(' ');
        addArg(line, args[i]);
    }
    return line;
}

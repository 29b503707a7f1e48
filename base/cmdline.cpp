#include "cmdline.h"

namespace {

// Kept out of line: the program name and each argument call it, and a call
// is smaller than a copy of the loop.
[[gnu::noinline]] bool hasBlank(const Sv& s) {
    // A switch, where the compiler makes a jump of each case rather than
    // joining two comparisons' flags.
    for (size_t i = 0; i < s.n; i++) {
        switch (s[i]) {
        case ' ':
        case '\t': return true;
        default: break;
        }
    }
    return false;
}

}  // namespace

void addArg(Str& line, const Sv& arg) {
    bool quote = arg.empty() || hasBlank(arg);  // an empty argument is written ""
    if (quote) line.add('"');
    size_t slashes = 0;
    // The closing quote, when there is one, goes through the loop as the
    // last character: its run of backslashes is doubled as a double quote's
    // is, though it gets no backslash of its own.
    for (size_t i = 0; i < arg.n + quote; i++) {
        bool end = i == arg.n;
        char c = end ? '"' : arg[i];
        if (c == '\\') {
            slashes++;
        } else {
            if (c == '"') {
                for (size_t k = end; k <= slashes; k++) line.add('\\');
            }
            slashes = 0;
        }
        line.add(c);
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

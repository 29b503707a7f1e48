// commandLine on arbitrary arguments: split back by the rules of
// CommandLineToArgvW, the line gives every argument back element for element.
// The input is split at NUL bytes (which no Windows argument can hold): the
// program name, then up to 8 arguments, empty ones included.
#include "cmdline.h"
#include "fuzz.h"

namespace {

// Splits a line the way CommandLineToArgvW and the C runtime do. They differ
// on "" inside quotes (a literal quote that stays quoted, or one that ends
// the quotes); stayQuoted picks the reading, and a line made by commandLine
// must not depend on it.
std::vector<std::string> split(const std::string& line, bool stayQuoted) {
    std::vector<std::string> out;
    size_t i = 0, n = line.size();
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    // Argument 0: to the closing quote when it starts with one, else to the
    // first blank; no backslash rules.
    std::string arg0;
    if (i < n && line[i] == '"') {
        for (i++; i < n && line[i] != '"'; i++) arg0 += line[i];
        if (i < n) i++;
    } else {
        for (; i < n && !blank(i); i++) arg0 += line[i];
    }
    out.push_back(arg0);
    for (;;) {
        while (i < n && blank(i)) i++;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(i))) {
            size_t slashes = 0;
            while (i < n && line[i] == '\\') slashes++, i++;
            if (i < n && line[i] == '"') {
                // 2k backslashes and a quote: k backslashes, the quote toggles;
                // 2k+1: k backslashes and a literal quote.
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i++;
                    if (!stayQuoted) quoted = false;
                } else {
                    quoted = !quoted;
                }
                i++;
            } else {
                arg.append(slashes, '\\');  // backslashes not before a quote are literal
                if (i < n && (quoted || !blank(i))) arg += line[i++];
            }
        }
        out.push_back(arg);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = splitAt(data, size, '\0', 9);
    // File names cannot hold a double quote.
    std::string program;
    for (char c : parts[0])
        if (c != '"') program += c;
    std::vector<Exact> keep;
    keep.reserve(parts.size());
    for (size_t i = 1; i < parts.size(); i++) keep.emplace_back(parts[i]);
    std::vector<Sv> args;
    args.reserve(keep.size());
    for (const Exact& a : keep) args.push_back(a.sv());

    std::string line = str(commandLine(Exact(program).sv(), args.data(), args.size()));
    for (bool stay : {true, false}) {
        std::vector<std::string> back = split(line, stay);
        CHECK(back.size() == parts.size());
        CHECK(back[0] == program);
        for (size_t i = 1; i < parts.size(); i++) CHECK(back[i] == parts[i]);
    }
    return 0;
}

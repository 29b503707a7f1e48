// commandLine on arbitrary arguments: split back by the rules of
// CommandLineToArgvW, the line gives every argument back element for element.
// The input is split at NUL bytes (which no Windows argument can hold): the
// program name, then up to 8 arguments, empty ones included.
#include "cmdline.h"
#include "fuzz.h"
#include "../unit/split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReleaseAfterInput release;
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
        std::vector<std::string> back = splitCommandLine(line, stay);
        CHECK(back.size() == parts.size());
        CHECK(back[0] == program);
        for (size_t i = 1; i < parts.size(); i++) CHECK(back[i] == parts[i]);
    }
    return 0;
}

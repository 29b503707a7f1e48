#include "commandline.h"

#include "cmdline.h"
#include "utf.h"

namespace {

// UTF-8 by the product's conversion, which keeps a lone surrogate, so the
// round trip gives back every unit.
Str narrow(const std::wstring& s) { return fromUtf16(reinterpret_cast<const char16_t*>(s.data()), s.size()); }

}  // namespace

std::wstring commandLineFor(const std::vector<std::wstring>& argv) {
    std::vector<Str> owned;
    owned.reserve(argv.size());
    for (const std::wstring& a : argv) owned.push_back(narrow(a));
    std::vector<Sv> args;
    for (size_t i = 1; i < owned.size(); i++) args.push_back(owned[i]);
    U16 wide = toUtf16(commandLine(owned[0], args.data(), args.size()));
    if (!wide.ok()) return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(wide.ptr()), wide.size());
}

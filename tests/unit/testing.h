// Small helpers shared by the unit tests.
#pragma once
#include <string>
#include <vector>

#include "str.h"

inline std::string s(const Str& v) { return std::string(v.c(), v.size()); }
inline std::string s(Sv v) { return std::string(v.p, v.n); }
inline Sv sv(const std::string& v) { return Sv(v.data(), v.size()); }

// Splits a command line by the rules of CommandLineToArgvW: argument 0 runs
// to the closing quote when it starts with one, else to the first blank; the
// rest follow the backslash-and-quote rules.
std::vector<std::string> splitCommandLine(const std::string& line);

// Small helpers shared by the unit tests.
#pragma once
#include <string>
#include <vector>

#include "split.h"
#include "str.h"

inline std::string s(const Str& v) { return std::string(v.cString(), v.size()); }
inline std::string s(Sv v) { return std::string(v.p, v.n); }
inline Sv sv(const std::string& v) { return Sv(v.data(), v.size()); }

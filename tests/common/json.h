// JSON text for the test tools' records and results.
#pragma once
#include <stddef.h>
#include <stdio.h>

#include <string>

// A JSON string holding exactly these UTF-16 units: every unit outside
// printable ASCII is written as \uXXXX, so that lone surrogates and any
// other odd text survive unchanged.
inline std::string jsonText(const wchar_t* s, size_t n) {
    std::string out = "\"";
    for (size_t i = 0; i < n; i++) {
        unsigned u = static_cast<unsigned short>(s[i]);
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        }
    }
    return out + "\"";
}
inline std::string jsonText(const std::wstring& s) { return jsonText(s.data(), s.size()); }

inline const char* jsonBool(bool b) { return b ? "true" : "false"; }

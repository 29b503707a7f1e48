// Whole files written by the test tools.
#pragma once
#include <stdio.h>

#include <string>

// The whole of the file at path, in *bytes; false when it could not be read.
inline bool readFile(const std::wstring& path, std::string* bytes) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    bytes->clear();
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
    bool ok = !ferror(f);
    return fclose(f) == 0 && ok;
}

// Writes bytes as the whole of the file at path; false when it could not be
// opened, written or closed.
inline bool writeFile(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

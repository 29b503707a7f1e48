// Whole files written by the test tools.
#pragma once
#include <stdio.h>

#include <string>

// Writes bytes as the whole of the file at path; false when it could not be
// opened, written or closed.
inline bool writeFile(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

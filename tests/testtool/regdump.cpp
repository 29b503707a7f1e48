/*
 * Writes the values of an HKCU subkey as JSON: each value's name and type, data only for strings
 * and for four-byte DWORDs, and the count of its direct subkeys. A key that cannot be opened is
 * written as not existing, with no values and zero subkeys.
 */
#include <string.h>

#include <string>
#include <vector>

#include "file.h"
#include "json.h"
#include "tools.h"

int regdump(const wchar_t* subkey, const wchar_t* outPath) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return writeFile(outPath, "{\"exists\": false, \"values\": [], \"subkeys\": 0}\n") ? 0 : 3;
    std::string j = "{\"exists\": true, \"values\": [";
    for (DWORD i = 0;; i++) {
        wchar_t name[16384];
        DWORD nameLen = 16384, type = 0, size = 0;
        // This first call only learns the name and the data size; any failure ends the loop,
        // including ERROR_NO_MORE_ITEMS after the last value.
        if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 2);
        // The first call changed nameLen, so it is reset to the full buffer before the second
        // read.
        nameLen = 16384;
        RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data.data(), &size);
        j += i ? ", " : "";
        j += "{\"name\": " + jsonText(name, nameLen) + ", \"type\": ";
        if (type == REG_SZ) {
            size_t units = size / 2;
            const wchar_t* w = reinterpret_cast<const wchar_t*>(data.data());
            // A stored terminating null is dropped: "ab" stored as 6 bytes gives 3 units, then 2.
            if (units && w[units - 1] == 0) units--;
            j += "\"REG_SZ\", \"data\": " + jsonText(w, units) + "}";
        } else if (type == REG_DWORD && size == 4) {
            DWORD v;
            memcpy(&v, data.data(), 4);
            j += "\"REG_DWORD\", \"data\": " + std::to_string(v) + "}";
        } else {
            // Any other type is written as its bare number, for example 3 for REG_BINARY, with
            // null data.
            j += std::to_string(type) + ", \"data\": null}";
        }
    }
    DWORD subkeys = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return writeFile(outPath, j + "], \"subkeys\": " + std::to_string(subkeys) + "}\n") ? 0 : 3;
}

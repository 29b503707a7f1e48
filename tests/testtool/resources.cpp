// What a resource editor does to an image, and the image's resources read
// back through the resource API, as the system finds them.
#include <stdio.h>

#include <string>

#include "file.h"
#include "json.h"
#include "tools.h"

namespace {

// Called at once after the call that failed, before anything could change the error code.
std::string failed(const char* call) {
    DWORD error = GetLastError();
    return std::string("{\"failed\": \"") + call + "\", \"error\": " + std::to_string(error) + "}\n";
}

std::string addOne(const wchar_t* path, WORD id, WORD lang, const wchar_t* dataPath) {
    std::string data;
    if (!readFile(dataPath, &data)) return failed("readFile");
    HANDLE update = BeginUpdateResourceW(path, FALSE);
    if (!update) return failed("BeginUpdateResourceW");
    if (!UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(id), lang, data.data(), DWORD(data.size()))) {
        std::string why = failed("UpdateResourceW");
        EndUpdateResourceW(update, TRUE);
        return why;
    }
    if (!EndUpdateResourceW(update, FALSE)) return failed("EndUpdateResourceW");
    return "{\"failed\": null}\n";
}

// A type or a name: its number, or its text.
std::string resourceName(const wchar_t* name) {
    return IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name)) : jsonText(name, wcslen(name));
}

BOOL CALLBACK eachLanguage(HMODULE module, const wchar_t* type, const wchar_t* name, WORD lang, LONG_PTR param) {
    std::string* out = reinterpret_cast<std::string*>(param);
    HRSRC found = FindResourceExW(module, type, name, lang);
    DWORD size = found ? SizeofResource(module, found) : 0;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const unsigned char* bytes = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    std::string hex;
    for (DWORD i = 0; bytes && i < size; i++) {
        char two[3];
        snprintf(two, sizeof two, "%02x", bytes[i]);
        hex += two;
    }
    *out += out->empty() ? "" : ", ";
    *out += "{\"type\": " + resourceName(type) + ", \"name\": " + resourceName(name) +
            ", \"lang\": " + std::to_string(lang) + ", \"data\": " + (bytes ? "\"" + hex + "\"" : "null") + "}";
    return TRUE;
}

BOOL CALLBACK eachName(HMODULE module, const wchar_t* type, wchar_t* name, LONG_PTR param) {
    EnumResourceLanguagesW(module, type, name, eachLanguage, param);
    return TRUE;
}

BOOL CALLBACK eachType(HMODULE module, wchar_t* type, LONG_PTR param) {
    EnumResourceNamesW(module, type, eachName, param);
    return TRUE;
}

}  // namespace

int addResource(const wchar_t* path, WORD id, WORD lang, const wchar_t* dataPath, const wchar_t* outPath) {
    std::string result = addOne(path, id, lang, dataPath);
    return writeFile(outPath, result) ? 0 : 3;
}

int readResources(const wchar_t* path, const wchar_t* outPath) {
    // Mapped as an image, so that the resources are found through the data
    // directory as the loader finds the manifest, and nothing of it runs.
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return writeFile(outPath, failed("LoadLibraryExW")) ? 0 : 3;
    std::string listing;
    EnumResourceTypesW(module, eachType, reinterpret_cast<LONG_PTR>(&listing));
    FreeLibrary(module);
    return writeFile(outPath, "{\"failed\": null, \"resources\": [" + listing + "]}\n") ? 0 : 3;
}

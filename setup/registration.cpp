#include "registration.h"

#include "process.h"
#include "product.h"

namespace {

// The values of the entry, in the order they are written.
constexpr struct {
    Sv name, type;
} entryValues[] = {
    {"DisplayName", "REG_SZ"}, {"DisplayVersion", "REG_SZ"},  {"Publisher", "REG_SZ"}, {"DisplayIcon", "REG_SZ"},
    {"UninstallString", "REG_SZ"}, {"NoModify", "REG_DWORD"}, {"NoRepair", "REG_DWORD"},
};
constexpr size_t entryCount = sizeof entryValues / sizeof entryValues[0];

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command = cat("\"", uninstaller, "\"");
    const Sv data[entryCount] = {productDisplayName, productVersion, publisherName, icon, command, "1", "1"};
    for (size_t i = 0; i < entryCount; i++) {
        const Sv args[] = {"add", uninstallKey, "/v", entryValues[i].name, "/t", entryValues[i].type, "/d", data[i], "/f"};
        run("reg.exe", args);
    }
}

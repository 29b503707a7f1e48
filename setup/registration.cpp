#include "registration.h"

#include "process.h"
#include "product.h"

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command = cat("\"", uninstaller, "\"");
    struct Value {
        Sv name, type, data;
    } const values[] = {
        {"DisplayName", "REG_SZ", productDisplayName},
        {"DisplayVersion", "REG_SZ", productVersion},
        {"Publisher", "REG_SZ", publisherName},
        {"DisplayIcon", "REG_SZ", icon},
        {"UninstallString", "REG_SZ", command},
        {"NoModify", "REG_DWORD", "1"},
        {"NoRepair", "REG_DWORD", "1"},
    };
    for (const Value& v : values) run("reg.exe", {"add", uninstallKey, "/v", v.name, "/t", v.type, "/d", v.data, "/f"});
}

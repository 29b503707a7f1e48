#include "registration.h"

#include "process.h"
#include "product.h"

namespace {

enum Type { regSz, regDword };

// One value of the entry, written by one reg.exe run.
void addValue(const Sv& name, Type type, const Sv& data) {
    Sv typeName = type == regSz ? Sv("REG_SZ") : Sv("REG_DWORD");
    const Sv args[] = {"add", uninstallKey, "/v", name, "/t", typeName, "/d", data, "/f"};
    run("reg.exe", args);
}

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command = cat("\"", uninstaller, "\"");
    // The entry's values, in the order they are written.
    addValue("DisplayName", regSz, productDisplayName);
    addValue("DisplayVersion", regSz, productVersion);
    addValue("Publisher", regSz, publisherName);
    addValue("DisplayIcon", regSz, icon);
    addValue("UninstallString", regSz, command);
    addValue("NoModify", regDword, "1");
    addValue("NoRepair", regDword, "1");
}

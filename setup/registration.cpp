#include "registration.h"

#include "process.h"
#include "product.h"

namespace {

// Sets one value of the uninstall entry with one reg.exe run, waited for;
// the outcome is dropped.
void setValue(const Sv& name, const Sv& type, const Sv& data) {
    const Sv args[] = {"add", uninstallKey, "/v", name, "/t", type, "/d", data, "/f"};
    run("reg.exe", args);
}

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command = cat("\"", uninstaller, "\"");
    setValue("DisplayName", "REG_SZ", productDisplayName);
    setValue("DisplayVersion", "REG_SZ", productVersion);
    setValue("Publisher", "REG_SZ", publisherName);
    setValue("DisplayIcon", "REG_SZ", icon);
    setValue("UninstallString", "REG_SZ", command);
    setValue("NoModify", "REG_DWORD", "1");
    setValue("NoRepair", "REG_DWORD", "1");
}

#include "registration.h"

#include "process.h"
#include "product.h"

namespace {

// The names of the entry's values, in the order they are written: five
// texts, then two flags.
constexpr const char* valueNames[] = {"DisplayName", "DisplayVersion", "Publisher",  "DisplayIcon",
                                      "UninstallString", "NoModify", "NoRepair"};
constexpr size_t valueCount = sizeof valueNames / sizeof *valueNames;
constexpr size_t firstFlag = 5;

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command = cat("\"", uninstaller, "\"");
    const Sv data[valueCount] = {productDisplayName, productVersion, publisherName, icon, command, "1", "1"};
    for (size_t i = 0; i < valueCount; i++) {
        Sv type = i < firstFlag ? Sv("REG_SZ") : Sv("REG_DWORD");
        const Sv args[] = {"add", uninstallKey, "/v", Sv::z(valueNames[i]), "/t", type, "/d", data[i], "/f"};
        run("reg.exe", args);
    }
}

#include "registration.h"

#include <string.h>

#include "process.h"
#include "product.h"

namespace {

// The entry's values' names, in the order they are written, each ended by ";"
// (one text, where a table of them took more constants); the last two are
// numbers (REG_DWORD), the others texts (REG_SZ).
constexpr Sv names = "DisplayName;DisplayVersion;Publisher;DisplayIcon;UninstallString;NoModify;NoRepair;";
constexpr size_t firstNumber = 5;
// Constants that the loop below points at or copies whole.
constexpr Sv one = "1";
constexpr Sv regSz = "REG_SZ", regDword = "REG_DWORD";
constexpr Sv regExe = "reg.exe";

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command;
    command.add('"').add(uninstaller).add('"');
    // Each value's data, in the order of the names: pointers, so that the
    // constants are not copied.
    const Sv& quoted = command;
    const Sv* data[] = {&productDisplayName, &productVersion, &publisherName, &icon, &quoted, &one, &one};
    // One reg.exe run for each value: the command line's fixed parts are
    // copied once, and only the name, the type and the data change.
    constexpr Sv slot(nullptr, 0);  // filled in by each run
    static const Sv fixed[] = {"add", uninstallKey, "/v", slot, "/t", slot, "/d", slot, "/f"};
    Sv args[9];
    memcpy(args, fixed, sizeof args);
    for (size_t i = 0, at = 0; at < names.n; i++) {
        size_t end = names.find(';', at);
        args[3] = names.sub(at, end - at);
        at = end + 1;
        args[5] = i < firstNumber ? regSz : regDword;
        args[7] = *data[i];
        run(regExe, args);
    }
}

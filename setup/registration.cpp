#include "registration.h"

#include <string.h>

#include "process.h"
#include "product.h"

namespace {

// The entry's values in the order they are written, each a name and its data,
// each ended by ";" (one text, where views and a table of pointers to them
// took more constants and more code). An empty data is the next of the values
// known only at the run: the icon, then the uninstall command. The last two
// are numbers (REG_DWORD), the others texts (REG_SZ).
constexpr Sv entry = "DisplayName;" PRODUCT_DISPLAY_NAME ";DisplayVersion;" PRODUCT_VERSION ";Publisher;" PUBLISHER_NAME
                     ";DisplayIcon;;UninstallString;;NoModify;1;NoRepair;1;";
constexpr size_t firstNumber = 5;
// Constants that the loop below points at or copies whole.
constexpr Sv regDword = "REG_DWORD";
constexpr Sv regExe = "reg.exe";

// Room for a command line that is copied in whole: a union, so that its
// elements are not first made empty.
union Line {
    Line() {}
    Sv args[9];
};

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command;
    command.add('"').add(uninstaller).add('"');
    const Sv& quoted = command;
    const Sv* given[] = {&icon, &quoted};
    const Sv* const* next = given;
    // One reg.exe run for each value: the command line's fixed parts are
    // copied once, and only the name, the type and the data change.
    constexpr Sv slot(nullptr, 0);  // filled in by each run
    static const Sv fixed[] = {"add", uninstallKey, "/v", slot, "/t", "REG_SZ", "/d", slot, "/f"};
    Line line;
    Sv* args = line.args;
    memcpy(args, fixed, sizeof fixed);
    for (size_t i = 0, at = 0; at < entry.n; i++) {
        for (size_t k = 3; k < 9; k += 4) {  // the name, then the data
            // A loop of its own, where entry.find wanted the view among the constants.
            size_t end = at;
            while (entry[end] != ';') end++;
            args[k] = entry.sub(at, end - at);
            at = end + 1;
        }
        if (args[7].empty()) args[7] = **next++;
        if (i == firstNumber) args[5] = regDword;  // from here on numbers
        run(regExe, line.args);
    }
}

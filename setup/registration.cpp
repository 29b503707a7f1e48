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

// The entry's values, in the order they are written: a table among the
// constants, where seven calls took more code.
struct Value {
    Sv name;
    Type type;
};
constexpr Value values[] = {
    {"DisplayName", regSz}, {"DisplayVersion", regSz}, {"Publisher", regSz},  {"DisplayIcon", regSz},
    {"UninstallString", regSz}, {"NoModify", regDword}, {"NoRepair", regDword},
};

}  // namespace

void registerUninstall(const Sv& icon, const Sv& uninstaller) {
    // Quoted, so that Windows, which runs this value as a command line, can
    // never take a shorter prefix of the path (...\Programs\Varno.exe) for the program.
    Str command("\"");
    command.add(uninstaller).add('"');
    // Each value's data, in the order of the table.
    const Sv data[] = {productDisplayName, productVersion, publisherName, icon, command, "1", "1"};
    for (size_t i = 0; i < sizeof values / sizeof *values; i++) addValue(values[i].name, values[i].type, data[i]);
}

"""Plants one fault in a copy of one of the programs' sources, for the setups the check must fail:
    plant.py NAME SOURCE OUT
Each fault is one small change to the text of one file; the copy is refused when the text to change
is not there exactly once, so that a fault never silently stops being planted."""

import sys

# name: (the file it changes, the text there, what it becomes)
FAULTS = {
    # A DWORD value written as a string.
    "value-type": ("setup/registration.cpp", 'setValue("NoModify", "REG_DWORD", "1");',
                   'setValue("NoModify", "REG_SZ", "1");'),
    # The completion box's line breaks as CR LF.
    "box-crlf": ("setup/main.cpp", '!\\n\\n"', '!\\r\\n\\r\\n"'),
    # The launcher no longer makes Chrome's profile folder.
    "no-profile": ("launcher/main.cpp", "    makeFolders(profile);", "   "),
    # The removal script names the install folder twice and the data folder never.
    "keeps-data-dir": ("uninstaller/main.cpp", "{installDir(localAppData), dataDir(localAppData)}",
                       "{installDir(localAppData), installDir(localAppData)}"),
}


def main():
    name, source, out = sys.argv[1:4]
    path, old, new = FAULTS[name]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if not source.replace("\\", "/").endswith(path) or text.count(old) != 1:
        sys.exit("plant.py: %s: %r is not in %s exactly once" % (name, old, source))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new))


if __name__ == "__main__":
    main()

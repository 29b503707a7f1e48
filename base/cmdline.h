// Command lines that CommandLineToArgvW (and the C runtime) split back into
// exactly the arguments they were made from.
#pragma once
#include <initializer_list>

#include "str.h"

// Appends one argument: "" when empty, enclosed in double quotes when it
// holds a blank or a tab, a backslash before each double quote, and a run
// of backslashes doubled where it stands before a double quote or the
// closing quote. Anything else goes in unchanged.
void addArg(Str& line, const Sv& arg);

// The program name (in double quotes as a whole when it holds a blank or a
// tab, since the system splits argument 0 at the first blank otherwise),
// then each argument, separated by single blanks.
Str commandLine(const Sv& program, const Sv* args, size_t n);

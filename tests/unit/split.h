// The reading of a Windows command line that the tests check commandLine
// against, shared by the unit tests and the fuzz target.
#pragma once
#include <string>
#include <vector>

// Splits a command line by the rules of CommandLineToArgvW: argument 0 runs
// to the closing quote when it starts with one, else to the first blank, with
// no backslash rules; the rest follow the backslash-and-quote rules.
// CommandLineToArgvW and the C runtime differ on "" inside quotes: a literal
// quote that stays quoted (stayQuoted), or one that ends the quotes. A line
// made by commandLine must not depend on the choice.
std::vector<std::string> splitCommandLine(const std::string& line, bool stayQuoted = true);

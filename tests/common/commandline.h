// Command lines the test tools start programs with, quoted by the product's
// own rules (base/cmdline.h), so that CommandLineToArgvW gives back exactly
// these arguments.
#pragma once
#include <string>
#include <vector>

// The command line of argv: argv[0] the program, then its arguments; argv is
// not empty and holds no NUL.
std::wstring commandLineFor(const std::vector<std::wstring>& argv);

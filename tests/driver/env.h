// The environment block the program under test gets.
#pragma once
#include <string>
#include <vector>

struct EnvOp {
    bool set = false;  // NAME=VALUE when set, else the name goes
    std::wstring name, value;
};

// The driver's own environment with ops applied in order (names compare
// case-insensitively), sorted by upper-cased name as Windows keeps its
// blocks: a block for CREATE_UNICODE_ENVIRONMENT.
std::vector<wchar_t> environmentBlock(const std::vector<EnvOp>& ops);

// What WScript.Shell's shortcut object does on Save(), through the
// shell-link interface.
#pragma once
#include <string>

#include "script.h"

// IconLocation as WScript.Shell takes it: "FILE,INDEX"; without a ",INDEX"
// the whole is the file and the index 0.
void splitIconLocation(const std::wstring& location, std::wstring& file, int& index);

// Saves s as a .lnk file; "" on success, else what failed.
std::string saveShortcut(const Shortcut& s);

// The PowerShell the double understands: a -Command script made of the few
// statements the product's scripts use, read as PowerShell reads them, into
// what it does, in order. Names, parameters and members compare
// case-insensitively, as in PowerShell; a value is a single-quoted literal.
//   $v=New-Object -ComObject WScript.Shell
//   $s=$v.CreateShortcut('LNK')
//   $s.TargetPath='...'  (also WorkingDirectory, IconLocation, Description)
//   $s.Save()
//   Start-Sleep -Milliseconds N
//   Remove-Item -LiteralPath '...' -Recurse -Force -ErrorAction SilentlyContinue
#pragma once
#include <string>
#include <vector>

struct Shortcut {
    std::wstring path, targetPath, workingDirectory, iconLocation, description;
};

struct Action {
    enum Kind { Save, Sleep, Remove } kind = Save;
    Shortcut shortcut;  // Save: the shortcut as it stands at Save()
    long long ms = 0;   // Sleep
    std::wstring path;  // Remove
};

// The actions of script; false, with why, when it holds anything else.
bool readScript(const std::wstring& script, std::vector<Action>& actions, std::wstring& why);

// The text of the single-quoted literal that opens at script[at], and in
// *end the offset just past it; false, with why, when it never ends. Any of
// the five characters PowerShell takes for a single quote (U+0027, U+2018,
// U+2019, U+201A, U+201B) opens and closes it; two of them in a row stand
// for one, the second.
bool readLiteral(const std::wstring& script, size_t at, std::wstring& text, size_t* end, std::wstring& why);

// What Remove-Item -LiteralPath PATH -Recurse -Force -ErrorAction
// SilentlyContinue does to one path: whatever cannot go is skipped and the
// rest still goes; a folder holding a skipped item stays. Unlike PowerShell
// it refuses a drive or share root (under Wine Z:\ is the host's /), an
// empty path (never the current folder) and a link whose removal would
// delete its target.
#pragma once
#include <string>

// Removes path and returns, as JSON, what happened: {"path", "full",
// "outcome": removed|partial|absent|inaccessible|refused|unresolvable|empty,
// "skipped": [{"path", "error", "why"}]}.
std::string removeItem(const std::wstring& path);

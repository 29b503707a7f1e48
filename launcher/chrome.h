// Where Chrome is looked for: the usual install folders, then the program search.
#pragma once
#include "str.h"
#include "vec.h"

// In order, each at most once: <PROGRAMFILES>, <PROGRAMFILES(X86)> and
// <LOCALAPPDATA> (non-empty values only) joined with
// Google\Chrome\Application\chrome.exe, then the result of the program search
// for chrome.exe when it succeeds.
Vec<Str> chromeCandidates();

// The first candidate that exists and is no folder, exactly as listed; the
// empty text when there is none. A candidate equal to an earlier one but for
// letter case is skipped without being tested.
Str findChrome();

// What the window manager tells about windows of other processes, asked
// without sending them a message wherever possible, so that a hung box
// cannot hang the driver.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The top-level windows, in z-order.
std::vector<HWND> topWindows();

// The children of parent, in z-order (at most 1000).
std::vector<HWND> childrenInOrder(HWND parent);

// True when h's window class is cls (case-insensitive).
bool isClass(HWND h, const wchar_t* cls);

// The text the window manager keeps for the window.
std::wstring winText(HWND h);

// True when a visible window above h in the z-order covers part of r.
bool occluded(HWND h, const RECT& r);

// Display scaling: the programs carry no manifest, so they declare their
// awareness themselves, before the first box.
#pragma once

// A function of user32.dll by name, or null: GetProcAddress in the programs.
using DpiLookup = void* (*)(const char* name);

// Declares the process aware of per-monitor scaling (SetProcessDpiAwarenessContext
// with DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); where that call is missing,
// or refuses the value as Windows 10 1607 does, aware of the system scale
// (SetProcessDPIAware); where neither exists, nothing.
void declareDpiAware(DpiLookup lookup);

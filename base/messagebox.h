// The standard modal message box, the only window the programs show.
#pragma once
#include <stdint.h>

#include "str.h"

constexpr uint32_t styleError = 0x10;        // MB_OK | MB_ICONERROR
constexpr uint32_t styleWarning = 0x30;      // MB_OK | MB_ICONWARNING
constexpr uint32_t styleQuestion = 0x24;     // MB_YESNO | MB_ICONQUESTION
constexpr uint32_t styleInformation = 0x40;  // MB_OK | MB_ICONINFORMATION
constexpr uint32_t answerYes = 6;            // IDYES

// Shows one box with no owner and returns the button that closed it, or 0
// when the box could not be shown. user32.dll is loaded by name at the first
// box, from system32 where the loader takes that flag (the display scaling
// awareness is declared by the program's manifest). When user32.dll or
// MessageBoxW cannot be had the process ends with status 2.
uint32_t messageBox(const Sv& caption, const Sv& text, uint32_t style);

// The two PowerShell scripts the programs generate. Each "%s" is filled with
// the psEsc form of a value, between the single quotes the script puts there.
#pragma once
#include "powershell.h"
#include "product.h"
#include "str.h"

// Creates or saves over a shortcut: the .lnk file, the target, the working
// folder and the icon file, in this order; the description is the display
// name, which holds no quote.
inline constexpr Sv shortcutScript =
    "$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut('%s'); $s.TargetPath='%s'; "
    "$s.WorkingDirectory='%s'; $s.IconLocation='%s,0'; $s.Description='" PRODUCT_DISPLAY_NAME "'; $s.Save()";

// Whether a literal holds a character PowerShell takes for a single quote,
// which a text put into a script as it stands must not.
template <size_t N>
constexpr bool holdsPsQuote(const char (&s)[N]) {
    for (size_t i = 0; i + 1 < N; i++)
        if (psQuoteAt(s, N - 1, i)) return true;
    return false;
}
static_assert(!holdsPsQuote(PRODUCT_DISPLAY_NAME), "the shortcut script takes the display name as it stands");

// Removes the install folder and the data folder, after a pause that lets the
// uninstaller that started it end first.
inline constexpr Sv removalScript =
    "Start-Sleep -Milliseconds 900; "
    "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue; "
    "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue";

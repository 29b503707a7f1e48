// The driver's self-test: a message box whose every property is known, for
// the tests of the driver itself.
#pragma once

// testdriver --show-box STYLE CAPTION TEXT: MessageBoxW(0, TEXT, CAPTION,
// STYLE), STYLE in hex and the two characters \n in TEXT standing for LF;
// the exit status is what the box returned.
int showBox(int argc, wchar_t** argv);

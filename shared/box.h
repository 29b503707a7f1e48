// The product's message box: every box of the programs has the display name
// as its caption.
#pragma once
#include "messagebox.h"
#include "product.h"

inline uint32_t showBox(const Sv& text, uint32_t style) { return messageBox(productDisplayName, text, style); }

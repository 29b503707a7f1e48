// The product's message box: every box of the programs has the display name
// as its caption.
#pragma once
#include "messagebox.h"
#include "product.h"

// The caption as a literal, viewed at the call: productDisplayName would put
// a view of it, and a relocation, among the constants.
inline uint32_t showBox(const Sv& text, uint32_t style) { return messageBox(PRODUCT_DISPLAY_NAME, text, style); }

#include "describe.h"

#include "win.h"

size_t systemMessage(uint32_t code, uint32_t language, char16_t* buf, size_t room) {
    return FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, language,
                          reinterpret_cast<wchar_t*>(buf), static_cast<DWORD>(room), nullptr);
}

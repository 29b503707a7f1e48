#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "describe.h"
#include "fake_system.h"
#include "testing.h"

namespace {

// The system's message texts, by code and language; a missing pair has none.
using Messages = std::map<std::pair<uint32_t, uint32_t>, std::u16string>;

std::string describe(const Messages& table, uint32_t code) {
    fakeStart();
    fake.messages = table;
    return s(describeError(code));
}

TEST(DescribeError, Table) {
    const uint32_t en = languageUsEnglish, other = languageDefault;
    struct Case {
        const char* why;
        Messages table;
        uint32_t code;
        const char* want;
    } cases[] = {
        // clang-format off
        {"US English first", {{{2, en}, u"File not found.\r\n"}, {{2, other}, u"Arquivo não encontrado.\r\n"}}, 2,
         "File not found."},
        {"the default language where US English has none", {{{5, other}, u"Acesso negado.\r\n"}}, 5,
         "Acesso negado."},
        {"no text in either: the code in decimal", {{{2, en}, u"File not found."}}, 3, "winapi error #3"},
        {"the largest code", {}, 4294967295u, "winapi error #4294967295"},
        {"every trailing CR and LF goes, in any order", {{{7, en}, u"Bad.\n\r\r\n"}}, 7, "Bad."},
        {"a lone CR at the end goes too", {{{7, en}, u"Bad.\r"}}, 7, "Bad."},
        {"line breaks inside stay", {{{8, en}, u"One.\r\nTwo.\r\n"}}, 8, "One.\r\nTwo."},
        {"a text of line breaks alone counts as none", {{{9, en}, u"\r\n"}}, 9, "winapi error #9"},
        {"an empty US English text is none: the default language", {{{10, en}, u""}, {{10, other}, u"Dez."}}, 10,
         "Dez."},
        {"UTF-16 becomes UTF-8, above U+FFFF too", {{{11, en}, u"Opera\u00e7\u00e3o \U0001F600\r\n"}}, 11,
         "Opera\xc3\xa7\xc3\xa3o \xf0\x9f\x98\x80"},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.table, c.code), c.want) << c.why;
}

}  // namespace

// UTF-16 to UTF-8, shared by the language texts and the command line's layer names.
#include <gtest/gtest.h>

#include <string>

#include "util/utf.h"

namespace nibora {
namespace {

TEST(UtfTest, Utf16ToUtf8) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"", ""},
        {u"A\u007F", "A\x7F"},
        {u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},                 // two bytes
        {u"\u3042\uFFFF", "\xE3\x81\x82\xEF\xBF\xBF"},         // three bytes
        {u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},  // pairs: four bytes
        // Surrogates without their partner, also at the end: U+FFFD each.
        {std::u16string{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
}

}  // namespace
}  // namespace nibora

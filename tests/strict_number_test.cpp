// Numbers as the command line and port names take them: decimal, or hexadecimal after
// 0x, and nothing that only looks like one.
#include "link/strict_number.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(StrictNumber, DecimalAndHexadecimalDigitsAreTaken) {
    struct Case {
        const char16_t* text;
        qint64 value;
    };
    const Case cases[] = {
        {u"0", 0},        {u"007", 7},      {u"65535", 65535},
        {u"0x3F2", 1010}, {u"0X3f2", 1010}, {u"9223372036854775807", 9223372036854775807},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseStrictNumber(c.text), c.value)
            << QStringView(c.text).toString().toStdString();
    }
}

TEST(StrictNumber, AnythingElseIsRefused) {
    for (const char16_t* text :
         {u"", u"+5", u"-0", u" 5", u"5 ", u"5\n", u"0x", u"0x+5", u"0x 5", u"0x0x10", u"0x1g",
          u"1e3", u"12a", u"\u0663", u"9223372036854775808", u"0x10000000000000000"}) {
        EXPECT_FALSE(ParseStrictNumber(text).has_value())
            << QStringView(text).toString().toStdString();
    }
}

}  // namespace

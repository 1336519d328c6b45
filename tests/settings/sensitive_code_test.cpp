// A new sensitive code as typed, without a window.
#include <gtest/gtest.h>

#include "platform/numbers.h"
#include "settings/sensitive_code.h"

namespace {

TEST(ReadNewSensitiveCode, KeepsCodesFrom1000To9999AndNoCodeOtherwise) {
    struct Case {
        const char* entry;
        const char* timesEleven;
        bool outOfRange;
    } cases[] = {
        {"999", "0", true},         {"1000", "11000", false}, {"9999", "109989", false},
        {"10000", "0", true},       {"", "0", false},         {"abc", "0", false},  // reads as 0: no warning
        {"0", "0", false},          {"-2000", "0", true},     {"12 34", "13574", false},  // blanks are ignored
        {"1234x9", "13574", false}, {"1000.5", "11005.5", false},
        {"1234.56789", "13580.2468", false},  // 13580.24679 rounded to four decimals
    };
    for (const auto& c : cases) {
        settings::NewSensitiveCode code = settings::ReadNewSensitiveCode(c.entry);
        EXPECT_EQ(*platform::readMoney(c.timesEleven), code.timesEleven) << c.entry;
        EXPECT_EQ(c.outOfRange, code.outOfRange) << c.entry;
    }
}

}  // namespace

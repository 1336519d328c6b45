// The date rules as functions: the load's normalisation, the correction's
// tidying and form checks, and the platform's date arithmetic.
#include "rules_fixture.h"

#include "accounts/rules/date_rules.h"

using namespace accounts;
using namespace accounts_test;

namespace {

class DateRulesTest : public RulesFixture {
protected:
    DateRulesTest() : RulesFixture(false) {}
};

TEST_F(DateRulesTest, NormalisedToTheShortDateAlone) {
    const platform::Locale& loc = workstation_.locale();
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"1/2/2005", "01/02/2005"},         {"3/4/05", "03/04/2005"},
        {"01/02/2005 10:30", "01/02/2005"},  // a time of day is no part of the short date
        {"12/28/2005 14:03:59", "12/28/2005"}, {"13/45/2005", "13/45/2005"},
        {"", ""},                           {"1a/02/2005", "1a/02/2005"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.normalised, NormalisedDate(loc, c.text)) << c.text;
}

TEST_F(DateRulesTest, TidyingAndFormChecks) {
    struct Case {
        const char* given;
        const char* tidied;
        bool badForm;
    };
    const Case cases[] = {
        {"12/05/20 5", "12/05/2005", false},  // a space as 9th character becomes 0
        {"02/29/2004", "02/28/2004", false},  // no leap years
        {"04/31/2005", "04/30/2005", false},
        {"11/31/2005", "11/30/2005", false},
        {"01/31/2005", "01/31/2005", false},
        {"10-12-2005", "10-12-2005", false},
        {"02/30/20 5x", "02/282005x", true},    // rebuilt from the first three and last five characters
        {"02/29/99", "02/2829/99", true},       // year part 9/99 reads as 9
        {"", "", true},
        {"01/02/20055", "01/02/20055", true},
        {"13/45/2005", "13/45/2005", true},
        {"01/00/2005", "01/00/2005", true},
        {"01/02/0999", "01/02/0999", true},
        {"01.02.2005", "01.02.2005", true},
        {"1/2/2005", "1/2/2005", true},
        {"1a/02/2005", "1a/02/2005", false},    // a sound form the platform cannot read
        {"0é/02/20 5", "0é/02/2005", true},     // characters, not bytes, are counted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(c.tidied, TidyDateText(c.given));
        EXPECT_EQ(c.badForm, HasBadDateForm(c.tidied));
    }
}

TEST_F(DateRulesTest, DateArithmeticTakesWhatThePlatformReads) {
    EXPECT_TRUE(DatePasses(env(), "01/02/2005"));
    EXPECT_FALSE(DatePasses(env(), "1a/02/2005"));
    EXPECT_FALSE(DateArithmeticTakes(env(), "02/30/2005"));
    // Without a program date the workstation's date stands in.
    settings_.programDate = "";
    EXPECT_TRUE(DatePasses(env(), "05/06/2007"));
}

}  // namespace

// The settings as the screens show and take them, and the sensitive settings
// page's exit, without a window.
#include <gtest/gtest.h>

#include <map>

#include "platform/numbers.h"
#include "settings/setting_boxes.h"
#include "settings/store_settings.h"
#include "tests/settings/settings_fixture.h"

namespace {

using namespace settings;
using settings_test::SettingsFixture;
namespace fs = std::filesystem;

// Maps each box's name to the text it shows for `spec`. Tests read it with operator[], which gives
// an empty string for a name that is not a box.
std::map<std::string, std::string> textsOf(const SystemSpec& spec, const std::vector<SettingBox>& boxes) {
    std::map<std::string, std::string> texts;
    for (const SettingBox& b : boxes) texts[b.name] = SettingBoxText(spec, b);
    return texts;
}

TEST(SettingBoxes, ShowTheFieldsInTheirOrderNumbersInPlainDecimals) {
    std::vector<std::string> names;
    for (const SettingBox& b : systemSpecBoxes()) names.push_back(b.name);
    // An exact list, so adding, removing or reordering a box in systemSpecBoxes fails here.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "spcity", "spstate", "LATEPCT", "TOPLATE", "spzip", "spinsur", "spnummo", "spirate",
                         "spstfact", "spconame", "spcostreet", "spcocity", "spcostate", "spcozip", "spcophone",
                         "spfilefee", "SPLATENO", "Delivery", "Text20", "BotLate", "LateChMethod",
                         "TxtLastAccountNumber", "TxtConvertSource", "TxtPrintTSNBefore", "TxtStopDuringReceipt",
                         "TxtNoDaysReminder", "TxtHowFigureTSN", "IsDeliveryTaxable", "IsLaborTaxable",
                         "TxtForceLate", "Aquisition", "TxtUseDptMark", "TxtAddto5", "TxtUseAccountTimer"}));

    SystemSpec spec = defaultSystemSpec(StoreIdentity::demo());
    spec.LATEPCT = 0.5;
    spec.spnummo = -3;
    spec.Delivery = *platform::readMoney("12.3456");
    spec.TxtLastAccountNumber = 10059;
    auto texts = textsOf(spec, systemSpecBoxes());
    // Plain decimal text: 0.5 stays "0.5", and money keeps all four of its decimals, so 12.3456
    // shows as "12.3456".
    EXPECT_EQ(texts["LATEPCT"], "0.5");
    EXPECT_EQ(texts["spnummo"], "-3");
    EXPECT_EQ(texts["Delivery"], "12.3456");
    EXPECT_EQ(texts["TxtLastAccountNumber"], "10059");
    EXPECT_EQ(texts["spconame"], "Torvane Demo Furniture");
    // The credit bureau boxes come from a second list, and the demo default shows its type as "1".
    EXPECT_EQ(textsOf(spec, creditBureauBoxes())["TxtCreditBureauType"], "1");
}

TEST(SettingBoxes, TakeBackWhatTheyShow) {
    SystemSpec spec = defaultSystemSpec(StoreIdentity::demo());
    spec.LATEPCT = 0.055;
    spec.Aquisition = *platform::readMoney("1234.5");
    // A leading blank and a comma need quoting, and the box must still give them back as typed.
    spec.spconame = " Blanks, a comma ";  // the writer quotes it
    auto texts = textsOf(spec, systemSpecBoxes());
    SystemSpec back;
    // A false result means no box was refused. Each box's text of `back` must then equal the text
    // it was read from.
    EXPECT_FALSE(ReadSettingBoxes(systemSpecBoxes(), [&](const std::string& n) { return texts[n]; }, back));
    for (const SettingBox& b : systemSpecBoxes()) EXPECT_EQ(SettingBoxText(back, b), texts[b.name]) << b.name;
}

TEST(SettingBoxes, RefuseWhatCannotBeSavedAsTypedAndTakeNothing) {
    struct Case {
        const char* box;
        const char* text;
        const char* caption;  // empty: taken
    } cases[] = {
        {"LATEPCT", "abc", "Late Charge Percent"},
        {"LATEPCT", "", "Late Charge Percent"},  // an empty box is no number
        {"LATEPCT", "1e3", "Late Charge Percent"},
        {"Delivery", "$1,234.50", ""},
        {"Delivery", "12x", "Delivery Charge"},
        {"spnummo", "24", ""},
        {"spnummo", "12.5", "Number of Months"},
        {"spnummo", "32768", "Number of Months"},
        {"spnummo", "-32768", ""},
        {"spconame", "Smith \"Bros\"", ""},         // reads back as it is
        {"spconame", "Smith, \"Bros\"", "Company Name"},  // quoted, and the quote would end it
        {"spconame", "\"Quoted", "Company Name"},
        {"spconame", "Caf\xc3\xa9", ""},              // in the code page
        {"spconame", "\xe6\x9d\xb1\xe4\xba\xac", "Company Name"},  // not in it
    };
    const SystemSpec original = defaultSystemSpec(StoreIdentity::demo());
    for (const Case& c : cases) {
        SystemSpec spec = original;
        auto texts = textsOf(spec, systemSpecBoxes());
        // spcity is changed in every case. On a refusal it must not be taken, because `spec` must
        // equal `original`; on an acceptance it must be.
        texts["spcity"] = "Changed";
        texts[c.box] = c.text;
        auto refused = ReadSettingBoxes(systemSpecBoxes(), [&](const std::string& n) { return texts[n]; }, spec);
        // An empty caption marks a case that must be taken.
        if (*c.caption) {
            ASSERT_TRUE(refused) << c.box << " " << c.text;
            EXPECT_EQ(refused->box, c.box);
            // rfind with position 0 checks that the message starts with "Nothing was saved: " and
            // the box's caption.
            EXPECT_EQ(refused->message().rfind(std::string("Nothing was saved: ") + c.caption, 0), 0u)
                << refused->message();
            EXPECT_EQ(spec, original) << c.text;
        } else {
            EXPECT_FALSE(refused) << c.box << " " << c.text << ": " << refused->message();
            EXPECT_EQ(spec.spcity, "Changed");
        }
    }
}

// The sensitive settings page: what it shows and what its exit writes.
class SensitiveSettingsTest : public SettingsFixture {
protected:
    SensitiveSettingsTest() {
        fs::create_directories(G());
        // "G:" resolves the workstation's files to the temporary G directory, which the
        // constructor creates.
        state_.localPrefix = "G:";
        state_.spec.TxtNextSkuNumber = 500;
        state_.local = {"YES", "W", "E"};
    }
    fs::path receipt() const { return G() / kReceiptFileName; }
};

// The shown number is the last used plus one, and blanks around the number are allowed (" 7 "
// gives 8). A missing or empty file, text before the digits or a fraction shows nothing. The SKU
// and backup drive come from the state set in the constructor.
TEST_F(SensitiveSettingsTest, ShowsTheNextReceiptNumberAfterTheLastUsed) {
    struct Case {
        const char* file;  // nullptr: no file
        const char* shown;
    } cases[] = {{nullptr, ""}, {"100\r\n", "101"}, {" 7 \r\n", "8"}, {"", ""}, {"x12\r\n", ""}, {"1.5\r\n", ""}};
    for (const Case& c : cases) {
        fs::remove(receipt());
        if (c.file) spit(receipt(), c.file);
        SensitiveSettings shown = SensitiveSettingsShown(*files_, state_);
        EXPECT_EQ(shown.nextReceipt, c.shown) << (c.file ? c.file : "(none)");
        EXPECT_EQ(shown.nextSku, "500");
        EXPECT_EQ(shown.backupDrive, "E");
    }
}

TEST_F(SensitiveSettingsTest, ExitWritesTheLastReceiptUsedAndAPositiveStockNumber) {
    struct Case {
        const char* nextReceipt;
        const char* receiptFile;  // nullptr: not written
        const char* nextSku;
        double skuAfter;
    } cases[] = {
        {"101", "100\r\n", "0", 500}, {"1", nullptr, "abc", 500}, {"0", nullptr, "", 500},
        {"", nullptr, "-4", 500},     {"2x", "1\r\n", "12 34", 1234},  // leading numbers
    };
    for (const Case& c : cases) {
        fs::remove(receipt());
        state_.spec.TxtNextSkuNumber = 500;
        SensitiveSettings typed{.nextReceipt = c.nextReceipt, .backupDrive = "", .nextSku = c.nextSku};
        ASSERT_FALSE(CheckSensitiveSettings(typed));
        SaveSensitiveSettings(*env_, typed);
        if (c.receiptFile) EXPECT_EQ(slurp(receipt()), c.receiptFile) << c.nextReceipt;
        else EXPECT_FALSE(fs::exists(receipt())) << c.nextReceipt;
        EXPECT_EQ(state_.spec.TxtNextSkuNumber, c.skuAfter) << c.nextSku;
        // An empty backup drive is saved as empty; the other two as held.
        auto lines = SettingsFixture::lines(slurp(G() / kLocalSpecName));
        // The local file keeps its 13-line layout. Its first value is the held "YES", and its
        // third, the backup drive, is typed empty here.
        EXPECT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[0], "YES");
        EXPECT_EQ(lines[2], "");
    }
}

TEST_F(SensitiveSettingsTest, ExitRefusesWhatItCouldNotWriteAsTyped) {
    struct Case {
        SensitiveSettings typed;
        const char* box;
    } cases[] = {
        {{.nextReceipt = "101.5"}, "TxtNextReceiptNumber"},
        {{.nextReceipt = "1e20"}, "TxtNextReceiptNumber"},
        {{.canWriteReceipt = "\"Y,"}, "TxtCanWriteReceipt"},
        {{.receiptWidth = " \"W"}, "TxtReceiptWidth"},
        {{.backupDrive = "\xe6\x9d\xb1"}, "TxtBackupDriveLetter"},
    };
    for (const Case& c : cases) {
        auto refused = CheckSensitiveSettings(c.typed);
        ASSERT_TRUE(refused) << c.box;
        EXPECT_EQ(refused->box, c.box);
    }
    // These texts pass the check; "0.5" as the next receipt is not refused here, as the existing
    // comment says.
    EXPECT_FALSE(CheckSensitiveSettings({.canWriteReceipt = "NO", .receiptWidth = "N", .nextReceipt = "0.5",
                                         .backupDrive = "D:\\"}));  // nothing to write
}

}  // namespace

// Every screen of the program, rendered with the texts of its control table
// and with the texts the program puts on it while it runs: no text is cut by
// its box.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "accounts/rules/new_account.h"
#include "accounts/rules/quick_update_boxes.h"
#include "accounts/scan/bad_data_scan.h"
#include "insurance/rules/insurance_file.h"
#include "mailing/rules/mail_list.h"
#include "platform/files.h"
#include "settings/store_settings.h"
#include "startup/program_setup.h"
#include "startup/start_screen.h"
#include "tests/support/program_fixture.h"
#include "tools/scenario/test_screens.h"
#include "tools/store/store.h"
#include "ui/screen.h"

namespace {

// A text the program puts on a control while it runs.
struct Shown {
    std::string screen, control, text;
};

std::vector<Shown> textsShownWhileRunning() {
    std::vector<Shown> v;
    for (const char* db : startup::kDatabases) {
        v.push_back({"frmopen", "TxtGoOn", "Rebuilding File - " + std::string(db) + " - Please Wait."});
        v.push_back({"frmopen", "TxtGoOn", "Rebuilding File - " + std::string(db) + " - Done."});
    }
    // The normal start's module boxes, and the customer file's upgrade on the
    // printing-progress screen.
    for (const char* box : {"Text4", "Text5", "Text6", "Text7"}) {
        v.push_back({"frmopen", box, "Loading Module - 4 of 4"});
        v.push_back({"frmopen", box, "          Completed"});
    }
    v.push_back({"Printing", "Label1", "UPDATING Customer File - Please Wait"});
    v.push_back({"Printing", "Display1", std::string(10, 'W')});
    v.push_back({"Printing", "Display2", std::string(20, 'W')});
    // The scan: account numbers of 10 and last names of 20 characters, the
    // widest letters.
    const std::string contract(10, 'W'), lastname(20, 'W');
    v.push_back({"Utility", "Text1", contract + " " + lastname});
    v.push_back({"Utility", "Text1", accounts::kScanDone});
    v.push_back({"ErrorForm", "Text1", "On Account Number -> " + contract + " Space as 1st letter of Last Name is BAD."});
    v.push_back({"ErrorForm", "Text1", "On Account Number -> " + contract + " FIRST PAYMENT DATE is BAD."});
    v.push_back({"ErrorForm", "Text1", "On Account Number -> " + contract + " Promise to Pay Date is BAD."});
    v.push_back({"ErrorForm", "Text2", " " + lastname});
    v.push_back({"ErrorForm", "TxtAccountNO", contract});
    v.push_back({"ErrorForm", "TxtBadData", "13/45/2005 10:30"});
    v.push_back({"ErrorForm", "LblBadMessage", "Old 1st Pay. Date"});
    v.push_back({"ErrorForm", "LblBadMessage", "Old Prom. Pay. Date"});
    v.push_back({"ErrorForm", "Command1",
                 "PLEASE CLICK on Last Name (second yellow line) ABOVE to fix to MM/DD/YYYY format and then CLICK "
                 "HERE"});
    // Printing: what the callers print, a long device name, the stop.
    for (const char* what : {"Printing Insurance Report", "CBI Non-Reported Report", "Printing Info Page 1"})
        v.push_back({"PleaseAlign", "Text1", what});
    v.push_back({"PleaseAlign", "Selected", "HP_LaserJet_Professional_P1102w"});
    v.push_back({"Printing", "Command1", "Please Wait"});
    // The account card and pages: the widest names and amounts they show.
    const std::string wide = "$1,234,567.89", address35 = "12345 NORTH WOODMERE MEADOWS BLVD W";
    v.push_back({"AccountCard", "lcontract", contract});
    v.push_back({"AccountCard", "lLastname", lastname});
    v.push_back({"AccountCard", "laddressone", address35});
    for (const char* figure : {"LNeedpay", "LALATE", "LTOTDUE", "TXTPAYOUT", "curbal", "txtclimit"})
        v.push_back({"AccountCard", figure, wide});
    for (const char* field : {"txtcurbal", "TxtCreditLimit", "txtLateTotal"}) v.push_back({"chlook", field, wide});
    v.push_back({"chlook", "txtaddressone", address35});
    v.push_back({"Cr1look", "txtSalary", "1234567.89"});
    for (const char* field : {"txtcurbal", "txtCreditLimit", "TxtSalesTax"}) v.push_back({"Sensitive1", field, wide});
    v.push_back({"Sensitive1", "Text1", std::string(30, '9')});
    v.push_back({"CBISpecialData", "TxtPaymentHistoryProfile", std::string(24, 'W')});
    v.push_back({"CBISpecialData", "TxtOrigChargeOffAmt", wide});
    for (const char* what : {"Printing Info Page 2", "Printing Sensitive Page 1"})
        v.push_back({"PleaseAlign", "Text1", what});
    // The longest entry a caller waits for (a new sensitive code).
    v.push_back({"Passwordbox", "Text2", std::string(30, '*')});
    v.push_back({"AreYouSure", "txtWarningBox", "Deleting Mail File Entry"});
    // Rebuild Databases: the longest file name, both compactions, Final Step.
    for (const char* line : {"Rebuilding File - insurance.mdb - Please Wait.", "Rebuilding File - insurance.mdb - Done.",
                             "Compacting Cusfile File DONE. There is one more step. Please Call Torvane Inc.",
                             "Compacting Detail File DONE. There is one more step. Please Call Torvane Inc.",
                             "Copying Compacted Database - NOT Done"})
        v.push_back({"Rebuild", "RepairOK", line});
    // The insurance clearing: a wrong word, and a month of many rows.
    v.push_back({"InsuranceReport", "Text1", "N O T   C L E A R E D !!!"});
    v.push_back({"InsuranceReport", "Text1", insurance::ClearingText(99999, 99999)});
    // Add New Accounts: the widest texts the columns take, typed in.
    for (const accounts::NewAccountBox& b : accounts::newAccountBoxes()) {
        if (b.box == "TxtSurcharge") continue;  // hidden, and nothing fills it
        const accounts::CustomerColumn* c = accounts::findCustomerColumn(b.column);
        std::string text = "-123,456.78";
        if (b.write == accounts::NewAccountWrite::Date) text = "12/31/2005";
        else if (b.write == accounts::NewAccountWrite::Text) text = std::string(static_cast<size_t>(c->size), 'W');
        v.push_back({"Adact", std::string(b.box), text});
    }
    v.push_back({"Adact", "txtFigure", "12,345.67"});
    // Quick Update filled from an account: the widest text of each column,
    // money texts of millions.
    for (const accounts::QuickUpdateBox& b : accounts::quickUpdateBoxes()) {
        const accounts::CustomerColumn* c = accounts::findCustomerColumn(b.member);
        std::string text = "9999";
        if (b.kind == accounts::QuickBoxKind::Money) text = "$9,999,999.99";
        else if (c->storeWidth > 0) text = std::string(static_cast<size_t>(c->storeWidth), 'W');
        else if (c->has(accounts::DateText)) text = "12/31/2005";
        v.push_back({"QuickUpd", std::string(b.box), text});
    }
    // The settings screens: a store's longer settings, the widest numbers.
    const std::vector<std::pair<const char*, const char*>> settingsTexts = {
        {"spconame", "Torvane Demo Furniture Co."}, {"spcostreet", "12345 North Woodmere Blvd"},
        {"spcophone", "(614) 555-0142"},           {"spcocity", "Millbrook Heights"},
        {"TxtLastAccountNumber", "1234567890"},    {"Delivery", "1234567.89"},
        {"LATEPCT", "0.055"},
    };
    for (const auto& [box, text] : settingsTexts) v.push_back({"SystemSpec", box, text});
    v.push_back({"SystemSpec", "LblStatus", "Settings saved at 23:59:59."});
    v.push_back({"SpecialFunctions", "txInternalVersionNo", "-32768"});
    for (const char* box : {"TxtCreditReporterName", "TxtCreditReporterAddress"})
        v.push_back({"CBIConstants", box, "12345 North Woodmere Meadows Boulevard"});
    v.push_back({"CBIConstants", "LblStatus", "Settings saved at 23:59:59."});
    v.push_back({"Sensitive2", "Text1", std::string(30, '9')});
    for (const char* box : {"TxtCanWriteReceipt", "TxtReceiptWidth", "TxtNextReceiptNumber", "TxtNextSkuNumber"})
        v.push_back({"Sensitive2", box, std::string(15, 'W')});
    v.push_back({"Sensitive2", "TxtBackupDriveLetter", "WWW"});
    // The mail editor: every box as full as it takes.
    for (const mailing::MailColumn& c : mailing::mailColumns())
        v.push_back({"MailAC", c.box, c.boxLimit > 0 ? std::string(static_cast<size_t>(c.boxLimit), 'W') : "999999999"});
    // The raw file editors: every bound box as full as it takes.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, int>>>> editors = {
        {"CusfileEdit",
         {{"TxtContract", 10}, {"TxtLastName", 20}, {"Text3", 15}, {"Text5", 10}, {"Text7", 10}, {"Text9", 10},
          {"Text11", 10}, {"Text14", 10}, {"Text16", 10}, {"Text18", 10}}},
        {"DetailScan",
         {{"TxtDate", 10}, {"TxtAccount", 15}, {"TxtReceiptNo", 15}, {"TxtLastName", 30}, {"TxtFirstName", 20},
          {"TxtCL", 15}, {"TxtANS", 15}, {"TxtCLRef", 15}, {"TxtANSRef", 15}, {"TxtPropREf", 15},
          {"TxtPbalance", 15}, {"TxtReceiptName", 20}, {"TxtComment", 20}, {"TxtStartDate", 10}}},
        {"InsuranceScan",
         {{"TxtDate", 10}, {"TxtAccount", 15}, {"TxtLastName", 30}, {"TxtFirstName", 20}, {"TxtCL", 15},
          {"TxtANS", 15}, {"TxtCLRef", 15}, {"TxtANSRef", 15}, {"TxtPropREf", 15}, {"TxtStartDate", 10}}},
        {"CommentEdit", {{"txtAccountNumber", 15}}},
        {"InvTransEdit", {{"TxtStartDate", 15}}},
    };
    for (const auto& [screen, boxes] : editors)
        for (const auto& [box, n] : boxes) v.push_back({screen, box, std::string(static_cast<size_t>(n), 'W')});
    return v;
}

class ScreenTexts : public vtest::ProgramFixture {
protected:
    ScreenTexts() {
        startup::setupProgram(p());
        scenario::registerTestScreens(p());
        // A store for the loads that read the settings.
        storetool::Store store(drives_.M());
        storetool::createStore(store, true);
        platform::FileChannels files(drives_.map());
        settings::writeStoreSettings(files, settings::StoreIdentity::demo());
    }

    // Every screen: the start-up screen made without its load, which would
    // run the recovery pass; the others as the program makes them.
    ui::Screen& screen(const std::string& name) {
        if (name != "frmopen") return p().screens().get(name);
        if (!start_) start_ = std::make_unique<startup::StartScreen>(p());
        return *start_;
    }

    void expectEveryTextFits(ui::Screen& s) {
        for (auto& c : s.controls())
            EXPECT_TRUE(c->textFits()) << s.name() << "." << c->name() << " \"" << c->text() << "\" at "
                                       << (c->widget() ? c->widget()->font().pointSizeF() : 0) << " points";
    }

    std::unique_ptr<startup::StartScreen> start_;
};

TEST_F(ScreenTexts, EveryTextFitsItsBox) {
    std::vector<std::string> names = p().screens().names();
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) expectEveryTextFits(screen(name));
    for (const Shown& t : textsShownWhileRunning()) {
        ui::Screen& s = screen(t.screen);
        s.c(t.control).setText(t.text);
        expectEveryTextFits(s);
    }
}

}  // namespace

/*
 * Builds the sensitive settings page (Sensitive2) from a fixed control table and wires its events.
 * SystemSpecScreen calls FillSensitiveSettings just before showing it, which reloads the
 * workstation settings and puts the shown values in the boxes. While the page is open, the
 * receipt-writing and receipt-width boxes are copied into the workstation state as each loses
 * focus. Command1 hands the page to ChangeSensitiveCode, which uses its Text1 and TxtWarning. The
 * exit button checks all the typed values, saves them only if every one passes, and returns to
 * SystemSpec.
 */
#include "platform/failure.h"
#include "settings/program/program_settings.h"
#include "settings/program/sensitive_code_change.h"
#include "settings/screens/setting_box_rows.h"
#include "settings/screens/settings_screens.h"
#include "settings/setting_boxes.h"
#include "settings/system_spec.h"
#include "ui/conventions.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace settings {

using namespace ui;

namespace {

// ---- Control table

ControlTable sensitiveSettingsControls() {
    const Look entry{.back = colour::White, .fore = colour::Black, .font = "Courier New", .size = 9.75};
    const Look code{.back = colour::White, .fore = colour::Black, .bold = true, .align = Align::Center};
    const Look notice{.back = colour::Red, .fore = colour::White, .size = 12, .bold = true, .align = Align::Center,
                      .multiline = true};
    const Look warning{.back = colour::DarkRed, .fore = colour::White, .font = "Courier New", .size = 18,
                       .bold = true, .align = Align::Center, .multiline = true};
    const Look& caption = kSettingsCaption;
    return {
        {.name = "Text16", .kind = Kind::TextBox, .left = 240, .top = 720, .width = 1935, .height = 285,
         .text = "Can Write Receipt", .look = caption, .tab = 0},
        // Moved to the common place by the load.
        {.name = "cmdexit", .kind = Kind::Button, .left = 8040, .top = 6240, .width = 1335, .height = 615,
         .text = "&] Change System Spec", .look = kSettingsButton, .tab = 1},
        {.name = "Command1", .kind = Kind::Button, .left = 6360, .top = 2400, .width = 1215, .height = 1215,
         .text = "Change Sensitive Code !NUMBER!", .look = kSettingsButton, .tab = 2},
        {.name = "Text1", .kind = Kind::TextBox, .left = 5280, .top = 3720, .width = 3615, .height = 285,
         .text = "Current Code Number NOT Displayed", .look = code, .tab = 3},
        {.name = "Text3", .kind = Kind::TextBox, .left = 4800, .top = 1200, .width = 4575, .height = 1035,
         .text = "This MUST BE a NUMBER!\r\nfrom 1000 to 9999\r\nExcept for 0 (ZERO) - no Password\r\n",
         .look = notice, .tab = 4},
        {.name = "TxtWarning", .kind = Kind::TextBox, .left = 5040, .top = 4200, .width = 4215, .height = 1365,
         .text = "PASS CODE NOT VALID \r\nSET TO ZERO FOR \r\nNO PASSCODE!!\r\n", .look = warning, .tab = 5,
         .visible = false},
        {.name = "TxtCanWriteReceipt", .kind = Kind::TextBox, .left = 2280, .top = 720, .width = 1335,
         .height = 285, .look = entry, .tab = 6, .maxLength = 15},
        {.name = "Text2", .kind = Kind::TextBox, .left = 240, .top = 1080, .width = 1935, .height = 285,
         .text = "(W)ide or (N)arrow Rec.", .look = caption, .tab = 7},
        {.name = "TxtReceiptWidth", .kind = Kind::TextBox, .left = 2280, .top = 1080, .width = 1335, .height = 285,
         .look = entry, .tab = 8, .maxLength = 15},
        {.name = "Text4", .kind = Kind::TextBox, .left = 240, .top = 1440, .width = 1935, .height = 285,
         .text = "Next Receipt Number", .look = caption, .tab = 9},
        {.name = "TxtNextReceiptNumber", .kind = Kind::TextBox, .left = 2280, .top = 1440, .width = 1335,
         .height = 285, .look = entry, .tab = 10, .maxLength = 15},
        {.name = "Text5", .kind = Kind::TextBox, .left = 240, .top = 2520, .width = 1935, .height = 285,
         .text = "Next Account Number", .look = caption, .tab = 11, .visible = false},
        // Nothing reads it.
        {.name = "TxtNextAccountNumber", .kind = Kind::TextBox, .left = 2280, .top = 2520, .width = 1335,
         .height = 285, .look = entry, .tab = 12, .maxLength = 15, .visible = false},
        {.name = "Text6", .kind = Kind::TextBox, .left = 240, .top = 2880, .width = 1935, .height = 285,
         .text = "Next Sku Number", .look = caption, .tab = 13},
        {.name = "TxtNextSkuNumber", .kind = Kind::TextBox, .left = 2280, .top = 2880, .width = 1335, .height = 285,
         .look = entry, .tab = 14, .maxLength = 15},
        {.name = "Text7", .kind = Kind::TextBox, .left = 240, .top = 3600, .width = 1455, .height = 285,
         .text = "Backup Drive ?:\\", .look = caption, .tab = 15},
        {.name = "TxtBackupDriveLetter", .kind = Kind::TextBox, .left = 1920, .top = 3600, .width = 615,
         .height = 285, .look = entry, .tab = 16, .maxLength = 3},
    };
}

}  // namespace

// ---- Event wiring

SensitiveSettingsPage::SensitiveSettingsPage(Program& p)
    : Screen(p, {.name = "Sensitive2", .caption = "Sensitive Settings", .keyPreview = true},
             sensitiveSettingsControls()) {
    // keyPreview, set in the screen options above, lets each key typed in any box reach this
    // handler first; the key comes by reference, so AdvanceOnEnter can change it.
    onScreenKeyPress([this](int& k) { AdvanceOnEnter(*this, k); });
    // SaveSensitiveSettings itself copies only the backup drive into the workstation state, so
    // these two handlers are what put the receipt-writing and receipt-width boxes there.
    on("TxtCanWriteReceipt", Event::LostFocus, [this] { TxtCanWriteReceipt_LostFocus(); });
    on("TxtReceiptWidth", Event::LostFocus, [this] { TxtReceiptWidth_LostFocus(); });
    on("Command1", Event::Click, [this] { Command1_Click(); });
    on("cmdexit", Event::Click, [this] { cmdexit_Click(); });
}

// ---- Routines

void SensitiveSettingsPage::load() { PageSetUp(*this, MoveExit::Yes); }

// Called by SystemSpecScreen::CmdSensitive_Click just before the page is shown, so each visit
// replaces the five boxes' text with the stored values.
void SensitiveSettingsPage::FillSensitiveSettings() {
    Program& p = program();
    SettingsEnv e = env(p);
    // The workstation's settings as saved; a missing or short file leaves
    // what was read and can write receipts, as the start of the program
    // takes it (the exit writes the file anew).
    try {
        LoadLocalSpec(e);
    } catch (const platform::Failure&) {
        // Closes every open channel, so none opened by the failed read stays open.
        p.files().closeAll();
        e.state.local.TxtCanWriteReceipt = "YES";
    }
    // The next receipt number comes from the receipt file's last used number plus one; the other
    // four come from the settings in memory.
    SensitiveSettings shown = SensitiveSettingsShown(p.files(), e.state);
    c("TxtCanWriteReceipt").setText(shown.canWriteReceipt);
    c("TxtReceiptWidth").setText(shown.receiptWidth);
    c("TxtNextReceiptNumber").setText(shown.nextReceipt);
    c("TxtNextSkuNumber").setText(shown.nextSku);
    c("TxtBackupDriveLetter").setText(shown.backupDrive);
}

void SensitiveSettingsPage::TxtCanWriteReceipt_LostFocus() {
    // Taken as typed; whether the text can be stored is checked only at the exit.
    state(program()).local.TxtCanWriteReceipt = c("TxtCanWriteReceipt").text();
}

void SensitiveSettingsPage::TxtReceiptWidth_LostFocus() {
    state(program()).local.TxtReceiptWidth = c("TxtReceiptWidth").text();
}

// ChangeSensitiveCode saves the settings itself, apart from the exit's save.
void SensitiveSettingsPage::Command1_Click() { ChangeSensitiveCode(*this); }

void SensitiveSettingsPage::cmdexit_Click() {
    Program& p = program();
    // Hidden first, so a warning from an earlier code change does not stay up when the page is
    // next shown.
    c("TxtWarning").setVisible(false);
    // Built from the boxes' text, not from the workstation state, so the two receipt boxes are
    // checked as they now read.
    const SensitiveSettings typed{.canWriteReceipt = c("TxtCanWriteReceipt").text(),
                                  .receiptWidth = c("TxtReceiptWidth").text(),
                                  .nextReceipt = c("TxtNextReceiptNumber").text(),
                                  .backupDrive = c("TxtBackupDriveLetter").text(),
                                  .nextSku = c("TxtNextSkuNumber").text()};
    // Nothing is written unless all of it can be.
    if (auto refused = CheckSensitiveSettings(typed)) {
        // The refusal names the box's caption and reason, e.g. Nothing was saved: Next Receipt
        // Number must be a whole number of at most 15 digits: "12.5".
        p.dialogs().message(refused->message());
        // The focus goes to the refused box and the page stays open.
        c(refused->box).setFocus();
        return;
    }
    SettingsEnv e = env(p);
    // Writes the receipt file, saves the workstation settings and puts the next stock number in
    // the settings in memory.
    SaveSensitiveSettings(e, typed);
    // SystemSpec is shown without a refill, so its boxes keep what they held before the page
    // opened.
    p.screens().get("SystemSpec").show();
    hide();
}

}  // namespace settings

// The normal start sequence of the start-up screen: the guard against a
// second copy, the settings, the screens loaded in four steps, the data
// brought to the current version, the settings backed up once, the main menu.
#include <QApplication>
#include <QCursor>

#include <cstdio>
#include <functional>

#include "menus/main_menu.h"
#include "platform/failure.h"
#include "settings/program/program_settings.h"
#include "settings/system_spec.h"
#include "startup/data_upgrade.h"
#include "startup/start_screen.h"
#include "ui/dialogs.h"
#include "ui/program.h"

namespace startup {

using namespace ui;

namespace {

// The lock's name: one copy per store on this workstation, whichever
// directory the store's drive M is mapped to.
std::string copyGuardName(Program& p) {
    auto root = p.drives().root('M');
    std::string where = root ? root->lexically_normal().string() : std::string("(no drive M)");
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(where));
    return std::string("velmora-menu-") + hex;
}

}  // namespace

void StartNormally(Program& p) {
    startMode(p).normal = true;
    p.screens().get("frmopen");
}

void StartScreen::NormalStart() {
    Program& p = program();
    StartMode& mode = startMode(p);
    // 1.
    mode.copyGuard = std::make_unique<platform::SingleCopyGuard>(copyGuardName(p));
    if (mode.copyGuard->anotherCopyRunning()) {
        p.dialogs().message(
            "I think the program is already running. Please hit ENTER and close all other running programs and you "
            "should see the first instance.");
        p.end(0);
        return;
    }
    // 2 to 5.
    menus::ForceCapsLock(p);
    settings::LoadSystemSpec(p);
    if (settings::state(p).spec.TxtUseAccountTimer != "Y")
        p.screens().get("AccountCard").c("Timer1").setInterval(0);
    settings::ResetSharedValues(p);
    // 6, 7. Only the workstation's own settings are caught: a missing or short
    // file is written anew from what is in memory.
    try {
        settings::LoadLocalSpec(p);
        settings::state(p).programDate = p.workstation().today();
        menus::ForceCapsLock(p);
    } catch (const platform::Failure&) {
        p.files().closeAll();
        settings::state(p).local.TxtCanWriteReceipt = "YES";
        settings::SaveLocalSpec(p);
    }
    // 8, 10.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    bool hourglass = true;
    struct RestoreCursor {
        bool& on;
        ~RestoreCursor() {
            if (on) QApplication::restoreOverrideCursor();
        }
    } restoreCursor{hourglass};
    for (const char* box : {"Text4", "Text5", "Text6", "Text7"}) c(box).setVisible(false);
    show();
    p.yield();
    // 11. Screens of the store system that are not part of this program are
    // left out; the account screen is the account card.
    LoadModule("Text4", 1, {"MailAC", "Passwordbox", "PleaseAlign", "Printing"});
    LoadModule("Text5", 2, {"AccountCard"});
    LoadModule("Text6", 3, {"mainmnu"});
    LoadModule("Text7", 4, {"Utility", "Printing"});
    // 12.
    p.yield();
    QApplication::restoreOverrideCursor();
    hourglass = false;
    // 13, 14.
    UpgradeData(p);
    settings::BackupSystemSpec(p);
    // 15.
    p.screens().get("mainmnu").show();
    hide();
    std::printf("Velmora Main Menu\n");
    std::fflush(stdout);
}

void StartScreen::LoadModule(const std::string& box, int step, const std::vector<std::string>& screens) {
    Control& b = c(box);
    std::string loading = "Loading Module - " + std::to_string(step) + " of 4";
    b.setText(loading);
    std::printf("%s\n", loading.c_str());
    std::fflush(stdout);
    b.setVisible(true);
    program().yield();
    for (const std::string& s : screens) program().screens().get(s);
    b.setBackColor(colour::Red);
    b.setText("          Completed");
    b.setForeColor(colour::White);
}

}  // namespace startup

// The normal start's settings steps in the program itself: the account timer
// setting below and at the current data version, and the keyboard where no
// display is there.
#include <gtest/gtest.h>

#include "menus/main_menu.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "settings/program/program_settings.h"
#include "settings/store_settings.h"
#include "settings/system_spec.h"
#include "startup/program_setup.h"
#include "startup/start_screen.h"
#include "tests/support/program_fixture.h"
#include "tools/store/store.h"
#include "ui/screen.h"

namespace {

class NormalStartSettings : public vtest::ProgramFixture {
protected:
    // A store at `version` whose settings say not to use the account timer.
    void makeStore(int16_t version) {
        storetool::Store store(drives_.M());
        storetool::createStore(store, version >= 40);
        platform::FileChannels files(drives_.map());
        settings::writeStoreSettings(files, settings::StoreIdentity::demo(), version);
        platform::Workstation ws{std::filesystem::path()};
        settings::SettingsState st;
        settings::SettingsEnv env{files, ws, st, {}, {}};
        settings::LoadSystemSpec(env);
        st.spec.TxtUseAccountTimer = "N";
        settings::SaveSystemSpec(env);
    }
    void startNormally() {
        startup::setupProgram(p());
        p().guard([this] { startup::StartNormally(p()); });
        ASSERT_FALSE(p().ended());
        ASSERT_TRUE(p().screens().get("mainmnu").visible());
    }
};

TEST_F(NormalStartSettings, AccountTimerSettingIsTurnedBackOnOnlyBelowTheCurrentVersion) {
    struct Case {
        int16_t version;
        const char* timerAfter;
    };
    for (const Case& c : {Case{0, "Y"}, Case{83, "Y"}, Case{104, "N"}}) {
        SCOPED_TRACE(c.version);
        program_ = std::make_unique<ui::Program>(ui::ProgramOptions{drives_.map(), false, true});
        std::filesystem::remove_all(drives_.M());
        std::filesystem::create_directories(drives_.M());
        makeStore(c.version);
        startNormally();
        // The account screen's timer is stopped, whatever the upgrade does after.
        EXPECT_EQ(p().screens().get("AccountCard").c("Timer1").interval(), 0);
        EXPECT_EQ(settings::state(p()).spec.TxtUseAccountTimer, c.timerAfter);
        EXPECT_EQ(settings::state(p()).spec.txInternalVersionNo, 104);
    }
}

TEST_F(NormalStartSettings, WithoutADisplayCapsLockIsForcedOnInTheProgram) {
    makeStore(104);
    startNormally();
    EXPECT_EQ(menus::keyboard(p()).kind(), "in-process");
    EXPECT_TRUE(menus::keyboard(p()).capsLockOn());
    // Each activation of the main menu forces it on again.
    menus::keyboard(p()).pressCapsLock();
    ui::Screen& menu = p().screens().get("mainmnu");
    menu.hide();
    menu.show();
    EXPECT_TRUE(menus::keyboard(p()).capsLockOn());
}

}  // namespace

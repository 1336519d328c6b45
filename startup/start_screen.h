#pragma once
// The start-up screen and the recovery pass it runs: every database of the
// store repaired in turn, a status line for each, then the end.
#include <memory>
#include <string>
#include <vector>

#include "startup/start_mode.h"
#include "ui/screen.h"

namespace startup::report {
class RecoveryLog;
}

namespace startup {

// The twelve databases, in the order they are repaired.
extern const char* const kDatabases[12];

class StartScreen : public ui::Screen {
public:
    explicit StartScreen(ui::Program& p);
    ~StartScreen() override;
    // The start routine: the display, the screen and the first settings
    // load, then the recovery pass (which ends the program) or, when the
    // program was started normally, the normal start sequence.
    void load() override;
    void CenterStartScreen();
    void RebuildFile(const std::string& name);

    // The normal start sequence: ends with the main menu shown, or with the
    // program ended when another copy runs for the same store.
    void NormalStart();
    // One loading step: its box says which, the screens are made (not
    // shown), then the box turns red and says "Completed".
    void LoadModule(const std::string& box, int step, const std::vector<std::string>& screens);

private:
    // This run's recovery report, from the start of the pass.
    std::unique_ptr<report::RecoveryLog> log_;
    // What the pass found damaged, for the person at the workstation: the
    // settings files restored and the databases salvaged.
    std::vector<std::string> restored_, salvaged_;
};

// Runs the program's start with the normal start sequence in place of the
// recovery pass: what velmora-menu does.
void StartNormally(ui::Program& p);

// A cover screen: light grey, no controls; four of them blank the display
// around the layout area.
class CoverScreen : public ui::Screen {
public:
    CoverScreen(ui::Program& p, const std::string& name);
};

void registerScreens(ui::Program& p);

}  // namespace startup

// The program with the normal start sequence in place of the recovery pass:
// it upgrades the store's data when due and shows the main menu, which runs
// until its Exit.
#include <QApplication>
#include <QTimer>

#include "platform/workstation.h"
#include "startup/program_setup.h"
#include "startup/start_screen.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    bool headless = !platform::hasDisplay();
    if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::quietPlatformNotes();
    QApplication app(argc, argv);
    ui::ProgramOptions options{platform::DriveMap::fromEnvironment(), true, headless};
    ui::Program program(std::move(options));
    startup::setupProgram(program);
    QTimer::singleShot(0, [&program] { program.guard([&program] { startup::StartNormally(program); }); });
    return app.exec();
}

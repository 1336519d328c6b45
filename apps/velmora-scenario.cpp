// Plays a scenario script against the program under the offscreen platform.
#include <QApplication>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "startup/program_setup.h"
#include "tools/scenario/player.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    // Takes exactly one argument, the script's path; any other count prints the usage and exits
    // with 2, as an unreadable file does, while a script that fails to parse exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-scenario SCRIPT\n  plays the script's steps (see docs/scenario.md)\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora-scenario: cannot read %s\n", argv[1]);
        return 2;
    }
    // The whole file is read into one string because parseScript takes the script's text.
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<scenario::Step> steps;
    try {
        steps = scenario::parseScript(ss.str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    // Offscreen unless the caller asks for an X display (screenshots under Xvfb).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is handed only the program's name, so the script path never reaches it as an option.
    int qargc = 1;
    ui::quietPlatformNotes();
    QApplication app(qargc, argv);
    ui::ProgramOptions options{platform::DriveMap::fromEnvironment(), false, true};
    ui::Program program(std::move(options));
    startup::setupProgram(program);
    scenario::Player player(program, argv[1], std::move(steps));
    // The steps are started before exec, and exec's return becomes the program's exit status.
    player.start();
    return app.exec();
}

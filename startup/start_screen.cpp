#include "startup/start_screen.h"

#include <unistd.h>

#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/failure.h"
#include "settings/system_spec.h"
#include "settings/program/program_settings.h"
#include "startup/desktop_notice.h"
#include "startup/report/recovery_log.h"
#include "ui/conventions.h"
#include "ui/program.h"

namespace startup {

using namespace ui;

StartMode& startMode(Program& p) { return p.part<StartMode>(); }

const char* const kDatabases[12] = {"cusfile.mdb",   "detail.mdb", "comment.mdb", "stock.mdb",
                                    "trans.mdb",     "invoice.mdb", "insurance.mdb", "mail1.mdb",
                                    "mail2.mdb",     "mail3.mdb",  "mail4.mdb",   "mail5.mdb"};

namespace {

// Where a failure stopped the pass: the database under repair, or before the
// databases the settings file the failure names.
std::string stopPlace(const std::string& database, const std::string& file) {
    if (!database.empty()) return database;
    return file.empty() ? std::string("the settings") : "the settings (" + file + ")";
}

// A pass that found damage or stopped tells the person at the workstation
// without asking anything: one desktop notification, where the desktop has a
// notification service; nothing otherwise.
void tellTheDesktop(const std::vector<std::string>& restored, const std::vector<std::string>& salvaged,
                    const std::string& stoppedAt, const std::string& error, bool reportWritten) {
    report::Notice n = report::noticeFor(restored, salvaged, stoppedAt, error, reportWritten);
    if (!n.summary.empty()) notifyDesktop(n.summary, n.body);
}

// The report of this run at M:\Recovery.log. A report whose place cannot be
// found is said on standard error at its first line, and the pass goes on.
std::unique_ptr<report::RecoveryLog> openReport(Program& p) {
    std::filesystem::path file, old;
    std::string why;
    try {
        file = p.drives().resolve(report::kReportFile);
        old = p.drives().resolve(report::kOldReportFile);
    } catch (const platform::Failure& f) {
        file.clear();
        why = f.what();
    }
    return std::make_unique<report::RecoveryLog>(
        file, old, report::workstationName(), static_cast<long>(::getpid()), [&p] { return p.workstation().now(); },
        [](const std::string& warning) {
            std::fprintf(stderr, "%s\n", warning.c_str());
            std::fflush(stderr);
        },
        why);
}

// ---- Control table

ControlTable startControls() {
    const Look status{.back = colour::White, .fore = colour::DarkRed, .font = "MS Sans Serif", .size = 9.75,
                      .bold = true, .align = Align::Center};
    const Look title{.back = colour::Blue, .fore = colour::Red, .font = "Times New Roman", .size = 36, .bold = true,
                     .underline = true, .border = false, .multiline = true};
    const Look maker{.back = colour::Blue, .fore = colour::Yellow, .font = "MS Sans Serif", .size = 24, .bold = true,
                     .border = false};
    const Look notice{.back = colour::Blue, .fore = colour::White, .font = "MS Sans Serif", .size = 8.25,
                      .bold = true, .align = Align::Center, .border = false};
    const Look box{.back = colour::White, .fore = colour::Black};
    return {
        // The status line of the recovery pass.
        {.name = "TxtGoOn", .kind = Kind::TextBox, .left = 5280, .top = 2400, .width = 3735, .height = 375,
         .look = status, .tab = 0, .visible = false},
        {.name = "Text1", .kind = Kind::TextBox, .left = 0, .top = 0, .width = 6375, .height = 1215, .look = title,
         .tab = 1},
        {.name = "Text2", .kind = Kind::TextBox, .left = 5760, .top = 3240, .width = 3612, .height = 732,
         .text = "From Torvane Inc.", .look = maker, .tab = 2},
        // The maker's copyright notice.
        {.name = "Text3", .kind = Kind::TextBox, .left = 2520, .top = 5880, .width = 4575, .height = 285,
         .look = notice, .tab = 3},
        {.name = "Text4", .kind = Kind::TextBox, .left = 120, .top = 6720, .width = 2175, .height = 285, .look = box,
         .tab = 4},
        {.name = "Text5", .kind = Kind::TextBox, .left = 2520, .top = 6720, .width = 2175, .height = 285, .look = box,
         .tab = 5},
        {.name = "Text6", .kind = Kind::TextBox, .left = 4920, .top = 6720, .width = 2175, .height = 285, .look = box,
         .tab = 6},
        {.name = "Text7", .kind = Kind::TextBox, .left = 7320, .top = 6720, .width = 2175, .height = 285, .look = box,
         .tab = 7},
    };
}

}  // namespace

// ---- Event wiring

StartScreen::StartScreen(Program& p)
    : Screen(p, {.name = "frmopen", .caption = "Velmora", .bold = true}, startControls()) {
    c("Text3").setText("Copyright (C) Torvane Inc. 1997-" + std::to_string(p.workstation().now().year) +
                       ". All rights reserved.");
}

StartScreen::~StartScreen() = default;

CoverScreen::CoverScreen(Program& p, const std::string& name) : Screen(p, {.name = name, .back = colour::Grey}, {}) {}

// ---- Routines

void StartScreen::load() {
    Program& p = program();
    // 1. The workstation's short date, before anything else. Its result is
    // ignored: a setting that cannot be kept holds for this run all the same.
    try {
        p.workstation().setShortDateFormat("MM/dd/yyyy");
    } catch (const platform::Failure& f) {
        std::fprintf(stderr, "The workstation's short-date setting could not be kept (%s); it holds for this run only.\n",
                     f.what());
    }
    // 2. The covers around the layout area (a display smaller than the area
    // gives covers of no size rather than negative ones).
    int W = p.displayWidthTwips(), H = p.displayHeightTwips();
    int M = std::max(0, (W - 9600) / 2), T = std::max(0, (H - 7200) / 2);
    Screen& c1 = p.screens().get("Cover1");
    Screen& c2 = p.screens().get("Cover2");
    Screen& c3 = p.screens().get("Cover3");
    Screen& c4 = p.screens().get("cover4");
    c1.setLeft(0); c1.setTop(0); c1.setHeight(H); c1.setWidth(M);
    c2.setTop(0); c2.setWidth(M); c2.setLeft(c1.width() + 9600); c2.setHeight(c1.height());
    c3.setTop(0); c3.setWidth(9600); c3.setLeft(c1.width()); c3.setHeight(T);
    c4.setTop(T + 7200); c4.setWidth(9600); c4.setLeft(c1.width()); c4.setHeight(c3.height());
    // 3.
    c1.show(); c2.show(); c3.show(); c4.show();
    p.yield();
    // 4.
    CenterStartScreen();
    CenterStartScreen();
    show();
    p.yield();
    if (startMode(p).normal) {
        // 5. Creates the main menu hidden; its clock runs from now on.
        settings::LoadSystemSpec(p);
        NormalStart();
        return;
    }
    // The report is an addition: it changes nothing of what the pass does, and
    // a failure is still left to the failure convention once it is written.
    log_ = openReport(p);
    log_->started();
    std::string at;
    try {
        // 5. Creates the main menu hidden; its clock runs from now on.
        settings::LoadSystemSpec(p);
        for (const auto& r : settings::state(p).restored) {
            std::printf("Settings: %s could not be read (%s); it was restored from %s", r.file.c_str(),
                        r.reason.c_str(), r.backup.c_str());
            if (!r.keptAs.empty()) std::printf(", and the unreadable file is kept as %s", r.keptAs.c_str());
            std::printf(".\n");
            log_->settingsRestored(r.file, r.reason, r.backup, r.keptAs);
            restored_.push_back(r.file);
        }
        std::fflush(stdout);
        // 6.
        for (int i = 0; i < 12; ++i) {
            at = kDatabases[i];
            RebuildFile(kDatabases[i]);
            if (i < 3) p.yield();
        }
    } catch (const platform::Failure& f) {
        log_->stopped(stopPlace(at, f.file()), f.what());
        tellTheDesktop(restored_, salvaged_, stopPlace(at, f.file()), f.what(), log_->written());
        throw;
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        std::string error = std::string("Error 5: ") + e.what();
        log_->stopped(stopPlace(at, {}), error);
        tellTheDesktop(restored_, salvaged_, stopPlace(at, {}), error, log_->written());
        throw;
    }
    log_->complete();
    tellTheDesktop(restored_, salvaged_, {}, {}, log_->written());
    // 7, 8.
    p.files().closeAll();
    p.end(0);
}

// The same placing as every screen's page set-up.
void StartScreen::CenterStartScreen() { ui::PageSetUp(*this); }

void StartScreen::RebuildFile(const std::string& name) {
    Control& status = c("TxtGoOn");
    std::string wait = "Rebuilding File - " + name + " - Please Wait.";
    status.setVisible(true);
    status.setText(wait);
    std::printf("%s\n", wait.c_str());
    std::fflush(stdout);
    program().yield();
    platform::RepairReport rep = program().engine().repair("M:\\" + name);
    for (const auto& n : rep.notes) std::printf("  %s: %s\n", name.c_str(), n.c_str());
    if (log_) log_->repaired(name, rep);
    if (rep.damaged) salvaged_.push_back(name);
    std::string done = "Rebuilding File - " + name + " - Done.";
    status.setText(done);
    std::printf("%s\n", done.c_str());
    std::fflush(stdout);
    program().yield();
}

void registerScreens(Program& p) {
    p.screens().add("frmopen", [](Program& pr) { return std::make_unique<StartScreen>(pr); });
    for (const char* n : {"Cover1", "Cover2", "Cover3", "cover4"}) {
        std::string name = n;
        p.screens().add(name, [name](Program& pr) { return std::make_unique<CoverScreen>(pr, name); });
    }
}

}  // namespace startup

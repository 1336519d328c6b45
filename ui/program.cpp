/*
 * Owns the program's services, built in order: the file channels, the workstation, the database
 * engine (using the workstation's locale), then dialogs and screens, which hold the program
 * itself. guard runs each event routine and turns an uncaught failure into a message box followed
 * by the end. yield and waitWhile let events run and throw ProgramEnded once end has set ended_.
 * The before-asking hooks run ahead of every question and once more at the end, which then closes
 * files, the engine and timers.
 */
#include "ui/program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "platform/failure.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace ui {

Program::Program(ProgramOptions options) : options_(std::move(options)) {
    files_ = std::make_unique<platform::FileChannels>(options_.drives);
    workstation_ = std::make_unique<platform::Workstation>(platform::Workstation::defaultStateFile(options_.drives));
    engine_ = platform::makeSqliteEngine(options_.drives, workstation_->locale());
    dialogs_ = std::make_unique<Dialogs>(*this);
    screens_ = std::make_unique<Screens>(*this);
}

// The screens go first, then the engine's connections are closed before the remaining members are
// destroyed.
Program::~Program() {
    screens_.reset();
    if (engine_) engine_->closeAll();
}

void Program::registerShared(const std::string& name, std::function<std::string()> get) {
    // Registering a name again replaces its getter.
    named_[name] = std::move(get);
}

bool Program::sharedValue(const std::string& name, std::string& out) const {
    auto it = named_.find(name);
    if (it == named_.end()) return false;
    // The getter runs on each lookup, so the value is the current one.
    out = it->second();
    return true;
}

void Program::guard(const std::function<void()>& routine) {
    if (ended_) return;
    ++guardDepth_;
    std::string failure;
    try {
        routine();
    } catch (const ProgramEnded&) {
    } catch (const platform::Failure& f) {
        failure = "Error " + std::to_string(f.number()) + ": " + f.description();
        // The file name is appended only when the description does not already contain it: "not
        // found" with file "a.txt" becomes "not found (a.txt)".
        if (!f.file().empty() && f.description().find(f.file()) == std::string::npos) failure += " (" + f.file() + ")";
    } catch (const std::exception& e) {
        failure = std::string("Error 5: ") + e.what();
    }
    --guardDepth_;
    // No box when the routine itself ended the program.
    if (!failure.empty() && !ended_) {
        // The failure convention: the box with number and description, then the end.
        try {
            // A ProgramEnded from the box is caught so that end(1) still runs.
            dialogs_->message(failure, "Velmora");
        } catch (const ProgramEnded&) {
        }
        end(1);
    }
}

void Program::checkEnded() const {
    if (ended_) throw ProgramEnded{};
}

void Program::yield() {
    checkEnded();
    // Checks before and after, so a routine stops whether the end came earlier or during these
    // events.
    if (qApp) QCoreApplication::processEvents(QEventLoop::AllEvents);
    checkEnded();
}

int Program::addBeforeAsking(std::function<void()> hook) {
    // Numbers start at 1 and are never reused; the map runs hooks in number order.
    beforeAsking_[++nextHook_] = std::move(hook);
    return nextHook_;
}

void Program::removeBeforeAsking(int id) { beforeAsking_.erase(id); }

void Program::beforeAsking() {
    // Counted even when no hook is registered.
    ++timesAsked_;
    // A copy: a hook may remove itself.
    auto hooks = beforeAsking_;
    for (auto& [id, hook] : hooks) hook();
}

void Program::waitWhile(const std::function<bool()>& condition) {
    checkEnded();
    // Hooks run, and the count rises, once per wait rather than once per loop.
    beforeAsking();
    while (condition()) {
        // Without an application no event could change the condition, so this fails instead of
        // blocking for ever.
        if (!qApp) throw platform::Failure(5, "Invalid procedure call or argument");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        checkEnded();
    }
}

void Program::end(int status) {
    if (ended_) return;
    // An orderly end keeps what a batch has changed so far.
    try {
        // A failing hook is ignored so that the end goes on.
        beforeAsking();
    } catch (...) {
    }
    // Set before closing, so an end reached again from within returns at once.
    ended_ = true;
    status_ = status;
    try {
        files_->closeAll();
    } catch (...) {
    }
    engine_->closeAll();
    for (Screen* s : screens_->all())
        for (auto& c : s->controls())
            if (c->timer()) c->timer()->stop();
    std::fflush(stdout);
    std::fflush(stderr);
    // std::_Exit skips destructors and the ended hooks below.
    if (options_.exitProcess) std::_Exit(status);
    for (auto& h : endedHooks_) h(status);
}

int Program::displayWidthTwips() const {
    if (auto* s = QGuiApplication::primaryScreen()) return s->geometry().width() * 15;
    // Without a screen: 9600 by 7200 twips, 640 by 480 pixels.
    return 9600;
}
int Program::displayHeightTwips() const {
    if (auto* s = QGuiApplication::primaryScreen()) return s->geometry().height() * 15;
    return 7200;
}

}  // namespace ui

namespace ui {
namespace {
QtMessageHandler previousHandler = nullptr;
void filterNotes(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.contains("This plugin does not support") || msg.contains("XDG_RUNTIME_DIR")) return;
    // Any other note goes on to the handler installed before, if there was one.
    if (previousHandler) previousHandler(type, ctx, msg);
}
}  // namespace
void quietPlatformNotes() { previousHandler = qInstallMessageHandler(filterNotes); }
}  // namespace ui

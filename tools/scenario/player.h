#pragma once
// The scenario player: plays a script of user actions against the program,
// from inside its event loop, and checks what the program shows and stores.
// The language is in docs/scenario.md.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/scenario/script.h"

class QWidget;

namespace ui {
class Control;
class Program;
class Screen;
}  // namespace ui

namespace scenario {

class Player {
public:
    Player(ui::Program& program, std::string scriptName, std::vector<Step> steps);
    // Reads every step's arguments (a malformed step fails before anything
    // runs) and schedules the first step on the event loop. The player ends
    // the process with 0 when every step ran and every expect held, 1
    // otherwise.
    void start();

    // What one step does when it runs: Done, or Retry later (a state the
    // program reaches later, the program's end).
    enum class Outcome { Done, Retry };
    using Action = std::function<Outcome()>;
    // A verb of the language: its first word, and its second for the verbs
    // made of two ("start modal", "expect ended"; "" for any other second
    // word); `read` reads a step's arguments into the action that carries it
    // out, failing (StepFailure) on a malformed step.
    struct Verb {
        const char* name;
        const char* second;
        Action (Player::*read)(const Words& w);
    };

private:
    static const std::vector<Verb>& verbs();
    Action actionFor(const Step& s);

    void schedule(int delayMs);
    void runNext();
    [[noreturn]] void fail(const Step& s, const std::string& found);
    [[noreturn]] void succeed();

    // Events the player itself lets run while it prepares a step (activating
    // a window, moving the focus) must not start the next step: that one runs
    // only inside the event loops of the program's own routines.
    void pump();
    void activate(QWidget* w);
    void focusControl(ui::Control& c);
    void typeKeys(ui::Control& c, const std::vector<Token>& keys);
    // A state the program reaches later: Retry while it is not reached, a
    // StepFailure after 60 s.
    Outcome retryFor60s(bool reached, const std::string& failure);

    // The verbs, in the order of docs/scenario.md.
    Action clock(const Words& w);
    Action startRecovery(const Words& w);
    Action startNormal(const Words& w);
    Action startScreen(const Words& w);
    Action startModal(const Words& w);
    Action startPassword(const Words& w);
    Action startLookup(const Words& w);
    Action click(const Words& w);
    Action select(const Words& w);
    Action key(const Words& w);
    Action set(const Words& w);
    Action focus(const Words& w);
    Action answer(const Words& w);
    Action sql(const Words& w);
    Action write(const Words& w);
    Action damage(const Words& w);
    Action remove(const Words& w);
    Action wait(const Words& w);
    Action shot(const Words& w);
    Action show(const Words& w);
    Action printers(const Words& w);
    Action choosePrinter(const Words& w);
    Action print(const Words& w);
    Action await(const Words& w);
    Action expectEnded(const Words& w);
    Action expectFocus(const Words& w);
    Action expectShared(const Words& w);
    Action expectMessage(const Words& w);
    Action expectInput(const Words& w);
    Action expectFile(const Words& w);
    Action expectSql(const Words& w);
    Action expectPrinted(const Words& w);
    Action expectPrinter(const Words& w);
    Action expectModal(const Words& w);
    Action expectProperty(const Words& w);

    ui::Program& program_;
    std::string name_;
    std::vector<Step> steps_;
    std::vector<Action> actions_;  // one per step
    size_t next_ = 0;
    unsigned token_ = 0;        // only the latest scheduled run goes ahead
    bool afterEnd_ = false;     // an expect ended/exit has held
    long long waitStarted_ = 0;
    int nextDelay_ = 0;
    int pumping_ = 0;
    // What the caller of the last "start password" got: "waiting", then
    // "returned:" and the entry.
    std::string passwordHandshake_;
    // What became of each screen shown by "start modal": waiting, returned, ended.
    std::map<std::string, std::string> modalCallers_;
};

}  // namespace scenario

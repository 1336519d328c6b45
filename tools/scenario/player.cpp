/*
 * Turns each step of a scenario script into an Action closure and plays those closures one at a
 * time from the program's Qt event loop. start() reads every step through actionFor, which finds
 * the verb in the table and calls its reader. A reader checks the arguments at once and returns a
 * lambda that does the work later. runNext schedules the next step before it runs the current one,
 * so a step that enters a routine's own event loop still lets later steps run inside that loop. A
 * step may return Retry to be run again; any failure prints the step and ends the process with 1,
 * and running past the last step ends it with 0.
 */
#include "tools/scenario/player.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "accounts/pages/account_pages.h"
#include "platform/codepage.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/print/print_surface.h"
#include "platform/print/recording_backend.h"
#include "printing/printing.h"
#include "settings/program/program_settings.h"
#include "startup/start_screen.h"
#include "tools/scenario/checks.h"
#include "tools/scenario/test_screens.h"
#include "ui/dialogs.h"
#include "ui/password.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace scenario {

using ui::Control;
using ui::Screen;
using Outcome = Player::Outcome;
using Action = Player::Action;

namespace {

// Uses the steady clock, which system time changes do not move, so the 2 s and 60 s waits measured
// with it stay correct.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The map is built once, on the first call; a name missing from it fails the step through
// failWith.
Qt::Key namedKey(const std::string& k) {
    static const std::map<std::string, Qt::Key> keys = {
        {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab},       {"Backspace", Qt::Key_Backspace},
        {"Delete", Qt::Key_Delete}, {"Escape", Qt::Key_Escape}, {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
        {"Shift", Qt::Key_Shift},   {"Ctrl", Qt::Key_Control},  {"CapsLock", Qt::Key_CapsLock},
        {"F1", Qt::Key_F1},         {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
        {"Space", Qt::Key_Space}};
    auto it = keys.find(k);
    if (it == keys.end()) failWith("unknown key {" + k + "}");
    return it->second;
}

// Only "Alt+" followed by exactly one character counts: "Alt+s" is an access key, but "Alt+Tab" is
// not, so it goes to namedKey and fails there as an unknown key.
bool isAccessKey(const std::string& k) { return k.rfind("Alt+", 0) == 0 && k.size() == 5; }

// The texts and {keys} of a step from word `from` on, each one checked.
std::vector<Token> keysOf(const Words& w, size_t from) {
    std::vector<Token> keys;
    for (size_t i = from; i < w.size(); ++i) {
        const Token& t = w.token(i);
        if (t.kind == Token::Word) failWith("expected a text or a {key}: " + t.value);
        // The lookup result is dropped: calling namedKey here only rejects a misspelt key while
        // the script is read, before anything runs. The key is looked up again when it is typed.
        if (t.kind == Token::Key && !isAccessKey(t.value)) namedKey(t.value);
        keys.push_back(t);
    }
    return keys;
}

// Alt+X presses the shown, enabled button whose caption has the access key X.
void pressAccessKey(Screen& s, char x) {
    // The caption is upper-cased and the letter after '&' is upper-cased too, so case does not
    // matter: x = 's' gives want "&S", which is found in "&SAVE", the upper-cased form of a
    // "&Save" caption.
    std::string want = std::string("&") + static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
    // Stops at the first matching button in the order controls() gives; a match whose widget is
    // not a QPushButton ends the search without a click. If nothing matches, the key does nothing.
    for (auto& c : s.controls()) {
        if (c->kind() != ui::Kind::Button || !c->visible() || !c->enabled()) continue;
        std::string cap = platform::asciiUpper(c->text());
        if (cap.find(want) != std::string::npos) {
            if (auto* b = qobject_cast<QPushButton*>(c->widget())) b->click();
            return;
        }
    }
}

// Texts to print: a number before a text is the text's column.
std::vector<platform::PrintItem> printItems(const Words& w, size_t from) {
    // A column applies only to the text right after it. For the words 12 "Name" "Total" the result
    // is (12, "Name") and then "Total" with no column.
    std::vector<platform::PrintItem> items;
    std::optional<int> column;
    for (size_t i = from; i < w.size(); ++i) {
        const Token& t = w.token(i);
        if (t.kind == Token::Text) {
            items.push_back(column ? platform::PrintItem(*column, t.value) : platform::PrintItem(t.value));
            column.reset();
            continue;
        }
        auto n = w.number(i);
        // Fails on a {key}, on a word that is not a number, and on a second number while a column
        // is still pending.
        if (t.kind != Token::Word || !n || column) failWith("expected a column and a quoted text: " + t.value);
        column = static_cast<int>(*n);
    }
    if (column) failWith("a column without a text");
    return items;
}

}  // namespace

// ---- The verbs

const std::vector<Player::Verb>& Player::verbs() {
    // Order matters to actionFor: an entry whose two words both match wins at once; otherwise the
    // last entry with an empty second word for that name is used. Some entries share a reader:
    // click and dblclick, "expect ended" and "expect exit", and both kinds of answer.
    static const std::vector<Verb> table = {
        {"clock", "", &Player::clock},
        {"start", "recovery", &Player::startRecovery},
        {"start", "normal", &Player::startNormal},
        {"start", "screen", &Player::startScreen},
        {"start", "modal", &Player::startModal},
        {"start", "password", &Player::startPassword},
        {"start", "lookup", &Player::startLookup},
        {"click", "", &Player::click},
        {"dblclick", "", &Player::click},
        {"select", "", &Player::select},
        {"key", "", &Player::key},
        {"set", "", &Player::set},
        {"focus", "", &Player::focus},
        {"answer", "input", &Player::answer},
        {"answer", "message", &Player::answer},
        {"sql", "", &Player::sql},
        {"write", "", &Player::write},
        {"damage", "", &Player::damage},
        {"delete", "", &Player::remove},
        {"wait", "", &Player::wait},
        {"shot", "", &Player::shot},
        {"show", "", &Player::show},
        {"printers", "", &Player::printers},
        {"choose", "", &Player::choosePrinter},
        {"print", "", &Player::print},
        {"await", "", &Player::await},
        {"expect", "ended", &Player::expectEnded},
        {"expect", "exit", &Player::expectEnded},
        {"expect", "focus", &Player::expectFocus},
        {"expect", "shared", &Player::expectShared},
        {"expect", "message", &Player::expectMessage},
        {"expect", "input", &Player::expectInput},
        {"expect", "file", &Player::expectFile},
        {"expect", "sql", &Player::expectSql},
        {"expect", "printed", &Player::expectPrinted},
        {"expect", "printer", &Player::expectPrinter},
        {"expect", "modal", &Player::expectModal},
        {"expect", "", &Player::expectProperty},
    };
    return table;
}

// For "expect focus ..." the expect/focus entry matches directly. For "expect Main.txtName.text =
// ..." no second word matches, so the general expect entry reads it. "start bogus" fails as
// "unknown start bogus", because start has no general entry.
Action Player::actionFor(const Step& s) {
    Words w(s);
    const std::string verb = w.word(0), second = w.word(1);
    const Verb* general = nullptr;
    bool known = false;
    for (const Verb& v : verbs()) {
        if (verb != v.name) continue;
        known = true;
        if (second == v.second) return (this->*v.read)(w);
        // `!*v.second` is true for an entry whose second word is empty, meaning it takes any
        // second word.
        if (!*v.second) general = &v;
    }
    if (general) return (this->*general->read)(w);
    if (known) failWith("unknown " + verb + " " + second);
    failWith("unknown step " + verb);
}

Action Player::clock(const Words& w) {
    // The date is parsed when the script is read, so a malformed date fails before any step runs.
    auto d = platform::Locale("MM/dd/yyyy").recognise(w.text(1));
    if (!d) failWith("not a date and time: " + w.text(1));
    return [this, when = *d] {
        program_.workstation().setDateTime(when);
        return Outcome::Done;
    };
}

Action Player::startRecovery(const Words&) {
    return [this] {
        ui::Program& p = program_;
        // Opens the screen under the program's guard; if the program has not ended by then, it is
        // ended with status 0.
        p.guard([&p] { p.screens().get("frmopen"); });
        if (!p.ended()) p.end(0);
        return Outcome::Done;
    };
}

Action Player::startNormal(const Words&) {
    return [this] {
        ui::Program& p = program_;
        p.guard([&p] { startup::StartNormally(p); });
        return Outcome::Done;
    };
}

Action Player::startScreen(const Words& w) {
    return [this, name = w.word(2)] {
        ui::Program& p = program_;
        // The name is checked when the step runs, and the failure names the screen.
        if (!p.screens().known(name)) failWith("no screen named " + name);
        p.guard([&p, name] {
            // Shared values are reset and the system spec is loaded before the screen is shown.
            settings::ResetSharedValues(p);
            settings::LoadSystemSpec(p);
            p.screens().get(name).show();
        });
        return Outcome::Done;
    };
}

Action Player::startModal(const Words& w) {
    // As a caller that shows a screen modally: this step waits until the
    // screen hides itself while the steps after it run.
    return [this, name = w.word(2)] {
        ui::Program& p = program_;
        if (!p.screens().known(name)) failWith("no screen named " + name);
        // The entry reads "waiting" for as long as showModal blocks. That is while the following
        // steps run inside its loop, so an "expect modal" among them sees "waiting".
        modalCallers_[name] = "waiting";
        p.guard([this, &p, name] {
            Screen& sc = p.screens().get(name);
            // The offscreen platform keeps a hidden window as its focus
            // window and so never activates it again when it is shown;
            // activate it as a window manager would.
            QTimer::singleShot(0, [this, w = sc.window()] {
                if (w->isVisible()) activate(w);
            });
            sc.showModal();
        });
        modalCallers_[name] = p.ended() ? "ended" : "returned";
        // The steps run meanwhile have scheduled what follows.
        nextDelay_ = 0;
        return Outcome::Done;
    };
}

Action Player::startPassword(const Words& w) {
    // As a guarded operation: the password handshake with this length; the
    // steps after it type the entry while it waits.
    auto n = w.number(2);
    if (!n) failWith("start password LENGTH [show]");
    auto how = w.word(3) == "show" ? ui::PasswordShow::ShowPasswordEntry : ui::PasswordShow::Reset;
    // The length is narrowed to int16_t. Any fourth word other than "show" selects Reset.
    return [this, length = static_cast<int16_t>(*n), how] {
        ui::Program& p = program_;
        std::string* result = &passwordHandshake_;
        // The shared value reads passwordHandshake_ through a pointer each time it is asked, so
        // "expect shared PasswordHandshake" sees "waiting" during the prompt and "returned:" plus
        // the entry afterwards.
        p.registerShared("PasswordHandshake", [result] { return *result; });
        *result = "waiting";
        p.guard([&p, length, how, result] { *result = "returned:" + ui::AskPassword(p, length, how); });
        nextDelay_ = 0;
        return Outcome::Done;
    };
}

Action Player::startLookup(const Words&) {
    // As the main menu's "&A.  Account Lookup      ": its activation's
    // refresh, then the lookup, whose input box a queued answer fills.
    return [this] {
        ui::Program& p = program_;
        p.guard([&p] {
            settings::ResetSharedValues(p);
            settings::LoadSystemSpec(p);
            accounts::AccountLookup(p);
        });
        return Outcome::Done;
    };
}

Action Player::click(const Words& w) {
    return [this, control = w.word(1), dbl = w.word(0) == "dblclick"] {
        // Checks come first: the screen must be shown and the control visible and enabled, then
        // its window is activated.
        Control& c = controlNamed(program_, control);
        if (!c.screen().visible()) failWith("screen " + c.screen().name() + " is not shown");
        if (!c.visible() || !c.enabled()) failWith(c.name() + " is hidden or disabled");
        activate(c.widget());
        // A double click is always raised as a DblClick event, even on a button. A QPushButton
        // gets a real click(), so its Qt clicked signal fires; any other control gets a raised
        // Click event.
        if (dbl) c.screen().raise(c.name(), ui::Event::DblClick);
        else if (auto* b = qobject_cast<QPushButton*>(c.widget())) b->click();
        else c.screen().raise(c.name(), ui::Event::Click);
        return Outcome::Done;
    };
}

Action Player::select(const Words& w) {
    return [this, control = w.word(1), item = w.text(2)] {
        Control& c = controlNamed(program_, control);
        auto* lw = qobject_cast<QListWidget*>(c.widget());
        if (!lw) failWith(c.name() + " is not a list box");
        // Activating the screen may fill its list afresh: look for the item after.
        activate(lw);
        // The match is exact on the whole item text. The first match becomes current, and
        // itemClicked is emitted so the screen reacts as it would to a mouse click.
        auto found = lw->findItems(QString::fromStdString(item), Qt::MatchExactly);
        if (found.isEmpty()) failWith("no item \"" + item + "\" in " + c.name());
        lw->setCurrentItem(found.front());
        emit lw->itemClicked(found.front());
        return Outcome::Done;
    };
}

Action Player::key(const Words& w) {
    // The keys are checked by keysOf when the script is read.
    return [this, control = w.word(1), keys = keysOf(w, 2)] {
        Control& c = controlNamed(program_, control);
        focusControl(c);
        // A user typing into a box types after its text, unless the box has
        // selected its text on getting the focus.
        if (auto* le = qobject_cast<QLineEdit*>(c.widget()); le && !le->hasSelectedText()) le->end(false);
        typeKeys(c, keys);
        return Outcome::Done;
    };
}

Action Player::set(const Words& w) {
    return [this, control = w.word(1), text = w.text(2)] {
        Control& c = controlNamed(program_, control);
        focusControl(c);
        // Selecting all before typing makes the typed text replace the old text. Other widgets get
        // the keys with nothing selected.
        if (auto* le = qobject_cast<QLineEdit*>(c.widget())) le->selectAll();
        if (auto* pe = qobject_cast<QPlainTextEdit*>(c.widget())) pe->selectAll();
        // An empty text cannot be typed, so Delete clears the selection instead.
        if (text.empty()) QTest::keyClick(c.widget(), Qt::Key_Delete);
        else typeKeys(c, {{Token::Text, text}});
        return Outcome::Done;
    };
}

Action Player::focus(const Words& w) {
    return [this, control = w.word(1)] {
        focusControl(controlNamed(program_, control));
        return Outcome::Done;
    };
}

Action Player::answer(const Words& w) {
    if (w.word(1) == "message") {
        return [this] {
            // Queues an OK for the next message box the program shows.
            program_.dialogs().queueMessageOk();
            return Outcome::Done;
        };
    }
    std::optional<std::string> input;
    // Only a bare word cancel, such as answer input cancel, queues nullopt, which acts as Cancel.
    // A quoted "cancel" is a Text token and is queued as the text cancel.
    if (!(w.size() > 2 && w.token(2).kind == Token::Word && w.word(2) == "cancel")) input = w.text(2);
    return [this, input] {
        program_.dialogs().queueInput(input);
        return Outcome::Done;
    };
}

Action Player::sql(const Words& w) {
    return [this, path = w.text(1), statement = w.text(2)] {
        runSql(program_, path, statement, false);
        return Outcome::Done;
    };
}

Action Player::write(const Words& w) {
    return [this, path = w.text(1), text = w.text(2)] {
        auto host = program_.drives().resolve(path);
        // The script's path is resolved to a host path, and the text is converted from UTF-8 to
        // code page 1252 before the atomic write.
        platform::atomicWriteFile(host, platform::utf8ToCp1252(text), path);
        return Outcome::Done;
    };
}

Action Player::damage(const Words& w) {
    return [this, path = w.text(1), name = w.text(2)] {
        damageTree(program_, path, name);
        return Outcome::Done;
    };
}

Action Player::remove(const Words& w) {
    return [this, path = w.text(1)] {
        program_.files().remove(path);
        return Outcome::Done;
    };
}

Action Player::wait(const Words& w) {
    auto n = w.number(1);
    if (!n) failWith("wait needs milliseconds");
    // Holds the next step back while events run.
    return [this, ms = static_cast<int>(*n)] {
        // runNext has already scheduled the next step at 0 ms. It schedules it again with this
        // delay, and the new token makes the 0 ms run do nothing. "wait 500" thus starts the next
        // step about 500 ms later while events keep running.
        nextDelay_ = ms;
        return Outcome::Done;
    };
}

Action Player::shot(const Words& w) {
    return [this, screen = w.word(1), file = w.text(2)] {
        Screen& sc = screenNamed(program_, screen);
        // Lets pending events run so that layouts and paints are done before the window is
        // grabbed.
        pump();
        QPixmap px = sc.window()->grab();
        if (!px.save(QString::fromStdString(file), "PNG")) failWith("cannot save " + file);
        return Outcome::Done;
    };
}

Action Player::show(const Words& w) {
    // As a routine that shows a hidden control (a report showing an option).
    return [this, control = w.word(1)] {
        controlNamed(program_, control).setVisible(true);
        return Outcome::Done;
    };
}

Action Player::printers(const Words& w) {
    std::vector<std::string> names;
    // Every argument after the verb is a printer name.
    for (size_t i = 1; i < w.size(); ++i) names.push_back(w.text(i));
    return [this, names] {
        // Replaces the program's print surface with one over a RecordingBackend; the expect
        // printed steps read its documents and text.
        program_.setPrintSurface(
            std::make_shared<platform::PrintSurface>(std::make_unique<platform::RecordingBackend>(names)));
        return Outcome::Done;
    };
}

Action Player::choosePrinter(const Words& w) {
    if (w.word(1) != "printer") failWith("choose printer \"name\"");
    return [this, name = w.text(2)] {
        ui::Program& p = program_;
        p.guard([&p, name] { printing::SelectPrinter(p, name); });
        return Outcome::Done;
    };
}

Action Player::print(const Words& w) {
    // The job on the program's print surface, run under the failure guard.
    using Job = std::function<void(platform::PrintSurface&)>;
    // Wraps a job into an action that fetches the print surface when the step runs rather than
    // when it is read, so a printers step earlier in the script is already in effect.
    auto run = [this](Job job) -> Action {
        return [this, job] {
            platform::PrintSurface& ps = printSurfaceOf(program_);
            program_.guard([&ps, &job] { job(ps); });
            return Outcome::Done;
        };
    };
    const std::string what = w.word(1);
    if (what == "line" || what == "text") {
        auto end = what == "line" ? platform::PrintSurface::LineEnd::Yes : platform::PrintSurface::LineEnd::No;
        return run([items = printItems(w, 2), end](platform::PrintSurface& ps) { ps.print(items, end); });
    }
    if (what == "font") {
        auto size = w.number(3);
        if (!size) failWith("print font \"name\" SIZE [bold]");
        return run([name = w.text(2), size = *size, bold = w.word(4) == "bold"](platform::PrintSurface& ps) {
            ps.setFont(name, size, bold);
        });
    }
    if (what == "document") return run([name = w.text(2)](platform::PrintSurface& ps) { ps.setDocumentName(name); });
    if (what == "page") return run([](platform::PrintSurface& ps) { ps.newPage(); });
    if (what == "end") return run([](platform::PrintSurface& ps) { ps.endDocument(); });
    if (what == "screen") {
        // The document name is the optional fourth word, and is empty when it is absent.
        std::string doc = w.size() > 3 ? w.text(3) : std::string();
        return [this, screen = w.word(2), doc] {
            platform::PrintSurface& ps = printSurfaceOf(program_);
            Screen& sc = screenNamed(program_, screen);
            pump();
            // The window is grabbed outside the guard; only printImage runs under it.
            QImage img = sc.window()->grab().toImage();
            program_.guard([&ps, &img, &doc] { ps.printImage(img, doc); });
            return Outcome::Done;
        };
    }
    failWith("print line|text|font|document|page|end|screen");
}

Action Player::await(const Words& w) {
    // Like expect, but retried until it holds, for states a running routine
    // reaches later.
    return [this, ref = w.word(1), op = w.word(2), want = w.text(3)] {
        try {
            compare(property(program_, ref), op, want);
        } catch (const StepFailure& f) {
            // Once the program has ended the state can no longer change, so the step fails at once
            // instead of waiting 60 s.
            if (program_.ended()) failWith(f.found + " (and the program has ended)");
            return retryFor60s(false, f.found + " for 60 s");
        }
        // Success also clears waitStarted_, which await shares with expect ended and expect focus.
        return retryFor60s(true, "");
    };
}

Action Player::expectEnded(const Words& w) {
    std::optional<int> status;
    if (w.word(1) == "exit") {
        auto n = w.number(2);
        status = n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    }
    return [this, exit = w.word(1) == "exit", status] {
        ui::Program& p = program_;
        // Retries until the program ends, failing after 60 s.
        if (retryFor60s(p.ended(), "the program did not end within 60 s") == Outcome::Retry) return Outcome::Retry;
        // From here on, runNext lets later expect steps look at the ended program.
        afterEnd_ = true;
        // For "expect exit N" the program's exit status must equal N.
        if (exit && (!status || *status != p.exitStatus())) failWith("exit status " + std::to_string(p.exitStatus()));
        return Outcome::Done;
    };
}

Action Player::expectFocus(const Words& w) {
    return [this, op = w.word(2), want = w.text(3)] {
        QWidget* f = QApplication::focusWidget();
        std::string found = "(none)";
        // A control is named as Screen.control. Every screen's controls are searched for the one
        // whose widget holds the focus, and "(none)" stays when no control does.
        for (Screen* sc : program_.screens().all())
            for (auto& c : sc->controls())
                if (f && c->widget() == f) found = sc->name() + "." + c->name();
        // A screen just shown takes the focus when the window system delivers
        // its activation, which a slow (sanitizer) run may not have done by
        // the next step: no control holding the focus is waited on briefly.
        if (found == "(none)" && want != "(none)") {
            if (!waitStarted_) waitStarted_ = nowMs();
            // Retries for up to 2 s, timed with the waitStarted_ that the 60 s waits also use; it
            // is cleared below so the next wait starts afresh.
            if (nowMs() - waitStarted_ < 2000) return Outcome::Retry;
        }
        waitStarted_ = 0;
        compare(found, op, want);
        return Outcome::Done;
    };
}

Action Player::expectShared(const Words& w) {
    return [this, name = w.word(2), op = w.word(3), want = w.text(4)] {
        std::string v;
        // An unknown name fails the step rather than comparing against an empty value.
        if (!program_.sharedValue(name, v)) failWith("no shared value named " + name);
        compare(v, op, want);
        return Outcome::Done;
    };
}

Action Player::expectMessage(const Words& w) {
    return [this, op = w.word(2), want = w.text(3)] {
        const auto& m = program_.dialogs().messages();
        // Only the most recent message box is compared.
        compare(m.empty() ? std::string("(no message box)") : m.back().text, op, want);
        return Outcome::Done;
    };
}

Action Player::expectInput(const Words& w) {
    if (w.word(2) != "prompt") failWith("expect input prompt ...");
    return [this, op = w.word(3), want = w.text(4)] {
        const auto& m = program_.dialogs().inputs();
        compare(m.empty() ? std::string("(no input box)") : m.back().text, op, want);
        return Outcome::Done;
    };
}

Action Player::expectFile(const Words& w) {
    const std::string path = w.text(2), mode = w.word(3);
    if (mode == "exists" || mode == "missing") {
        return [this, path, exists = mode == "exists"] {
            // The failure text says what was found: "missing" when the file was expected to exist.
            if (program_.drives().exists(path) != exists) failWith(exists ? "missing" : "exists");
            return Outcome::Done;
        };
    }
    if (mode == "line") {
        auto n = w.number(4);
        if (!n) failWith("line needs a number");
        return [this, path, n = static_cast<size_t>(*n), op = w.word(5), want = w.text(6)] {
            // The line is picked from the whole file text by lineOf and compared with the
            // operator.
            compare(lineOf(readFileText(program_, path), n), op, want);
            return Outcome::Done;
        };
    }
    if (mode == "modified") {
        // The file's last-written date, local time, MM/DD/YYYY.
        return [this, path, op = w.word(4), want = w.text(5)] {
            struct stat st {};
            // stat runs on the host path that the program's drives resolve the script path to.
            if (::stat(program_.drives().resolve(path).c_str(), &st) != 0) failWith("file " + path + " does not exist");
            std::tm tm{};
            localtime_r(&st.st_mtime, &tm);
            // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1 before the date
            // is formatted.
            platform::Date d{.year = tm.tm_year + 1900, .month = tm.tm_mon + 1, .day = tm.tm_mday};
            compare(platform::Locale("MM/dd/yyyy").shortDate(d), op, want);
            return Outcome::Done;
        };
    }
    failWith("expect file ... exists|missing|line N|modified");
}

Action Player::expectSql(const Words& w) {
    return [this, path = w.text(2), query = w.text(3), op = w.word(4), want = w.text(5)] {
        // The query runs with the last argument true, and its result is compared.
        compare(runSql(program_, path, query, true), op, want);
        return Outcome::Done;
    };
}

Action Player::expectPrinted(const Words& w) {
    if (w.word(2) == "file") {
        return [this, op = w.word(3), want = w.text(4)] {
            const auto& last = printSurfaceOf(program_).lastDocument();
            // The last document's file is compared as a program path; when there is no document or
            // no file, "(no file printed)" is compared.
            compare(last && !last->file.empty() ? programPathOf(program_, last->file) : std::string("(no file printed)"),
                    op, want);
            return Outcome::Done;
        };
    }
    if (w.word(2) == "documents") {
        return [this, op = w.word(3), want = w.text(4)] {
            platform::RecordingBackend* rec = recordingPrinter(program_);
            if (!rec) failWith("printing does not go to a recording printer (no printers step)");
            std::string found;
            // Documents are joined with "|" as "name on printer", with the size added for images,
            // for example "Report on P1|Shot on P2 (image 800x600)".
            for (const auto& d : rec->documents()) {
                if (!found.empty()) found += "|";
                found += d.name + " on " + d.printer;
                if (d.image) found += " (image " + std::to_string(d.image->width()) + "x" +
                                      std::to_string(d.image->height()) + ")";
            }
            compare(found, op, want);
            return Outcome::Done;
        };
    }
    return [this, op = w.word(2), want = w.text(3)] {
        platform::RecordingBackend* rec = recordingPrinter(program_);
        if (!rec) failWith("printing does not go to a recording printer (no printers step)");
        // Any other second word compares all the recorded text.
        compare(rec->allText(), op, want);
        return Outcome::Done;
    };
}

Action Player::expectPrinter(const Words& w) {
    return [this, op = w.word(2), want = w.text(3)] {
        // Compares the name of the print surface's current printer.
        compare(printSurfaceOf(program_).currentPrinter(), op, want);
        return Outcome::Done;
    };
}

Action Player::expectModal(const Words& w) {
    return [this, name = w.word(2), op = w.word(3), want = w.text(4)] {
        auto it = modalCallers_.find(name);
        // A screen never started with "start modal" compares as "(not shown modally)".
        compare(it == modalCallers_.end() ? std::string("(not shown modally)") : it->second, op, want);
        return Outcome::Done;
    };
}

Action Player::expectProperty(const Words& w) {
    // expect Screen.control.prop = "text"
    return [this, ref = w.word(1), op = w.word(2), want = w.text(3)] {
        compare(property(program_, ref), op, want);
        return Outcome::Done;
    };
}

// ---- Running the steps

Player::Player(ui::Program& program, std::string scriptName, std::vector<Step> steps)
    : program_(program), name_(std::move(scriptName)), steps_(std::move(steps)) {
    // Registers the test screens on the program so that steps can name them like the program's own
    // screens.
    registerTestScreens(program_);
}

void Player::start() {
    for (const Step& s : steps_) {
        try {
            // A malformed step ends the process in fail before anything is scheduled. Because fail
            // never returns, actions_ keeps one entry per step at the same index as steps_.
            actions_.push_back(actionFor(s));
        } catch (const StepFailure& f) {
            fail(s, f.found);
        }
    }
    schedule(0);
}

void Player::schedule(int delayMs) {
    // Each call bumps token_, so only the latest run scheduled goes ahead. If runNext schedules at
    // 0 ms with token 5 and a wait step then schedules with token 6, the 0 ms timer fires with 5
    // and does nothing.
    unsigned t = ++token_;
    QTimer::singleShot(delayMs, [this, t] {
        if (t == token_) runNext();
    });
}

void Player::fail(const Step& s, const std::string& found) {
    // Prints the script name, the step's line and source, then what was found.
    std::fprintf(stderr, "%s:%d: %s\n  found: %s\n", name_.c_str(), s.line, s.source.c_str(), found.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    // _Exit skips atexit handlers and static destructors, hence the explicit flushes above.
    std::_Exit(1);
}

void Player::succeed() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

void Player::runNext() {
    // While the player is pumping events for a step, the next step must not start, so the run is
    // put off by 1 ms.
    if (pumping_ > 0) {
        schedule(1);
        return;
    }
    if (next_ >= steps_.size()) succeed();
    const Step& s = steps_[next_];
    Words w(s);
    bool waitsForEnd = w.word(0) == "expect" && (w.word(1) == "ended" || w.word(1) == "exit");
    // Once an "expect ended" has held, later expectations look at what the
    // ended program left; any other step after the end is a failure.
    if (program_.ended() && !waitsForEnd && !(afterEnd_ && w.word(0) == "expect"))
        fail(s, "the program ended (exit status " + std::to_string(program_.exitStatus()) + ") before this step");
    const Action& action = actions_[next_];
    // next_ is advanced before the action runs, so steps played inside this step's event loop take
    // the indices that follow.
    ++next_;
    nextDelay_ = 0;
    Outcome outcome = Outcome::Done;
    // The next step is scheduled before this one runs, so that it runs inside
    // whatever event loop this step's routine enters.
    schedule(0);
    try {
        outcome = action();
    } catch (const StepFailure& f) {
        fail(s, f.found);
    } catch (const std::exception& e) {
        fail(s, std::string("error: ") + e.what());
    }
    if (outcome == Outcome::Retry) {
        // Stepping back makes the run already scheduled at 0 ms run the same action again, which
        // gives the polling for Retry.
        --next_;
        return;
    }
    // A positive delay reschedules, and the new token cancels the 0 ms run scheduled above.
    if (nextDelay_ > 0) schedule(nextDelay_);
}

Outcome Player::retryFor60s(bool reached, const std::string& failure) {
    if (reached) {
        waitStarted_ = 0;
        return Outcome::Done;
    }
    // The start is recorded at the first miss and cleared on success. A miss more than 60 000 ms
    // after the start fails with the given text.
    if (!waitStarted_) waitStarted_ = nowMs();
    if (nowMs() - waitStarted_ > 60000) failWith(failure);
    return Outcome::Retry;
}

// ---- Acting as the user

void Player::pump() {
    // The counter, not a flag, keeps runNext deferring through nested pumps.
    ++pumping_;
    QCoreApplication::processEvents();
    --pumping_;
}

void Player::activate(QWidget* w) {
    QWidget* win = w->window();
    // Both the window's own activation and the application's active window are set, then events
    // run so the activation is delivered before the step goes on.
    win->activateWindow();
    QApplication::setActiveWindow(win);
    pump();
}

void Player::focusControl(Control& c) {
    if (!c.widget()) failWith(c.name() + " cannot take the focus");
    if (!c.screen().visible()) failWith("screen " + c.screen().name() + " is not shown");
    activate(c.widget());
    // The focus is set after the window is active, and events run again so that focus handlers run
    // before any typing.
    c.setFocus();
    pump();
}

void Player::typeKeys(Control& c, const std::vector<Token>& keys) {
    ui::Program& p = program_;
    for (const Token& t : keys) {
        // The keys go to whatever widget holds the focus, which may no longer be c once earlier
        // keys have moved the focus; c's widget is used only when nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : c.widget();
        if (t.kind == Token::Text) {
            // The text is sent one byte at a time, and the target is looked up again before each
            // byte, since a typed character can move the focus.
            for (unsigned char ch : t.value) {
                target = QApplication::focusWidget() ? QApplication::focusWidget() : c.widget();
                QTest::keyClick(target, static_cast<char>(ch));
                pump();
                // Typing stops as soon as the program ends, since the widgets may be gone.
                if (p.ended()) return;
            }
            continue;
        }
        // value[4] is the character after "Alt+".
        if (isAccessKey(t.value)) pressAccessKey(c.screen(), t.value[4]);
        else QTest::keyClick(target, namedKey(t.value));
        pump();
        if (p.ended()) return;
    }
}

}  // namespace scenario

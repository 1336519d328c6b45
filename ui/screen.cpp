/*
 * Builds each screen's frameless tool window from its control table and turns the widgets' Qt
 * events into routines registered per control name. One Filter object is installed on the window
 * and on every control widget, and it forwards to Screen::eventFilter, which maps focus, mouse and
 * key events to raise. Qt signals such as clicked, textChanged and timeout are wired to raise in
 * the constructor. Every routine runs through Program::guard, and once the program has ended, key
 * and mouse events are swallowed. Screens creates each screen from its factory on the first get
 * and runs its load then.
 */
#include "ui/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

#include "ui/program.h"

namespace ui {

namespace {

// Forwards the widgets' events to their screen.
class Filter : public QObject {
public:
    explicit Filter(Screen& s) : screen_(s) {}
    bool eventFilter(QObject* obj, QEvent* e) override { return screen_.eventFilter(obj, e); }

private:
    // Owned by the screen through filter_, so the screen it refers to outlives it.
    Screen& screen_;
};

class Window : public QWidget {
public:
    // No parent: the window is top level and the Screen destructor deletes it itself.
    Window() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {}
};

// Letters and digits map to their ASCII capitals, and F1..F12 map to 112..123; for example
// Qt::Key_F3 gives key::F1 + 2 = 114. Any key not listed gives 0.
int virtualKey(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return key::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return key::Enter;
        case Qt::Key_Backspace: return key::Backspace;
        case Qt::Key_Tab: return key::Tab;
        case Qt::Key_Shift: return key::Shift;
        case Qt::Key_Control: return key::Ctrl;
        case Qt::Key_Alt: return key::Alt;
        case Qt::Key_CapsLock: return key::CapsLock;
        case Qt::Key_Escape: return key::Escape;
        case Qt::Key_Space: return key::Space;
        case Qt::Key_End: return key::End;
        case Qt::Key_Home: return key::Home;
        case Qt::Key_Left: return key::Left;
        case Qt::Key_Up: return key::Up;
        case Qt::Key_Right: return key::Right;
        case Qt::Key_Down: return key::Down;
        case Qt::Key_Delete: return key::Delete;
        default: return 0;
    }
}

// The character code a key press produces, 0 for none.
int keyAscii(const QKeyEvent* k) {
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Escape: return 27;
        default: break;
    }
    // Ctrl and Alt combinations produce no character, so Ctrl+C yields 0 rather than a control
    // code.
    if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return 0;
    QString t = k->text();
    if (t.isEmpty()) return 0;
    ushort c = t.at(0).unicode();
    // Only the first UTF-16 unit counts, and control characters and DEL give 0.
    return c >= 32 && c != 127 ? c : 0;
}

// Shift sets bit 1, Ctrl bit 2 and Alt bit 4, so Ctrl+Alt gives 6.
int shiftState(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

}  // namespace

Screen::Screen(Program& program, ScreenDef def, ControlTable controls)
    : program_(program), def_(std::move(def)), width_(def_.width), height_(def_.height) {
    window_ = new Window();
    window_->setObjectName(QString::fromStdString(def_.name));
    window_->setWindowTitle(QString::fromStdString(def_.caption));
    // Closing the window only hides it, so the window and the controls' content survive until the
    // Screen is destroyed.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setAutoFillBackground(true);
    QPalette pal = window_->palette();
    int64_t b = def_.back;
    // Red sits in the low byte, then green, then blue, so 0xFF0000 becomes pure blue.
    pal.setColor(QPalette::Window, QColor(static_cast<int>(b & 0xFF), static_cast<int>((b >> 8) & 0xFF),
                                          static_cast<int>((b >> 16) & 0xFF)));
    window_->setPalette(pal);
    // Twips are divided by 15 for pixels, so the default 9600 x 7200 gives 640 x 480.
    window_->resize(width_ / 15, height_ / 15);
    filter_ = std::make_unique<Filter>(*this);
    window_->installEventFilter(filter_.get());
    for (auto& d : controls) {
        auto ctl = std::make_unique<Control>(*this, std::move(d));
        Control* raw = ctl.get();
        // With a duplicate name, byName_ keeps the later control, while both stay in controls_.
        byName_[raw->name()] = raw;
        controls_.push_back(std::move(ctl));
        // The lambdas capture the name by value and look up the routine only when raised, so
        // routines registered later with on() still fire.
        const std::string name = raw->name();
        if (QWidget* w = raw->widget()) {
            w->installEventFilter(filter_.get());
            if (auto* btn = qobject_cast<QPushButton*>(w))
                QObject::connect(btn, &QPushButton::clicked, [this, name] { raise(name, Event::Click); });
            if (auto* le = qobject_cast<QLineEdit*>(w))
                QObject::connect(le, &QLineEdit::textChanged, [this, name] { raise(name, Event::Change); });
            if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
                QObject::connect(pe, &QPlainTextEdit::textChanged, [this, name] { raise(name, Event::Change); });
            if (auto* lw = qobject_cast<QListWidget*>(w)) {
                QObject::connect(lw, &QListWidget::itemClicked, [this, name] { raise(name, Event::Click); });
                QObject::connect(lw, &QListWidget::itemDoubleClicked,
                                 [this, name] { raise(name, Event::DblClick); });
            }
        }
        if (QTimer* t = raw->timer()) QObject::connect(t, &QTimer::timeout, [this, name] { raise(name, Event::Timer); });
    }
    // Tab and Shift+Tab follow the tab positions (moveByTab); the toolkit's
    // own chain follows creation order and is not used.
}

Screen::~Screen() {
    // Controls are released while window_ and its child widgets still exist, and window_ is a raw
    // pointer that nothing else deletes.
    controls_.clear();
    delete window_;
}

Control& Screen::c(const std::string& name) {
    auto* p = find(name);
    if (!p) throw std::logic_error("screen " + def_.name + " has no control " + name);
    return *p;
}

Control* Screen::find(const std::string& name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

Control* Screen::focused() {
    // A focus widget that belongs to no control of this screen gives null.
    QWidget* f = QApplication::focusWidget();
    for (auto& c : controls_)
        if (c->widget() && c->widget() == f) return c.get();
    return nullptr;
}

void Screen::show() {
    program_.checkEnded();
    window_->move(left_ / 15, top_ / 15);
    window_->resize(width_ / 15, height_ / 15);
    window_->show();
    if (QGuiApplication::platformName() != "offscreen") window_->raise();
    window_->activateWindow();
    // The screen shown becomes the active one now, not when the window
    // system gets round to saying so: its activation runs before the caller
    // goes on.
    if (!activated_) {
        activated_ = true;
        program_.guard([this] { activate(); });
        program_.checkEnded();
    }
}

void Screen::showModal() {
    program_.beforeAsking();
    window_->setWindowModality(Qt::ApplicationModal);
    show();
    modalRunning_ = true;
    try {
        // Blocks until the window is no longer visible, and modalRunning_ is reset whether the
        // wait returns or throws.
        program_.waitWhile([this] { return visible(); });
    } catch (...) {
        modalRunning_ = false;
        throw;
    }
    modalRunning_ = false;
    window_->setWindowModality(Qt::NonModal);
}

void Screen::hide() {
    window_->hide();
    // Hiding a modal screen ends the caller's wait.
    if (modalRunning_ && qApp) QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
}

bool Screen::visible() const { return window_->isVisible(); }

// Each setter stores twips and reapplies both values of its pair, so changing left keeps the
// current top.
void Screen::setLeft(int t) {
    left_ = t;
    window_->move(left_ / 15, top_ / 15);
}
void Screen::setTop(int t) {
    top_ = t;
    window_->move(left_ / 15, top_ / 15);
}
void Screen::setWidth(int t) {
    width_ = t;
    window_->resize(width_ / 15, height_ / 15);
}
void Screen::setHeight(int t) {
    height_ = t;
    window_->resize(width_ / 15, height_ / 15);
}

void Screen::on(const std::string& control, Event e, std::function<void()> routine) {
    // A second registration for the same control and event replaces the first.
    handlers_[{control, e}] = std::move(routine);
}
void Screen::onKeyPress(const std::string& control, std::function<void(int&)> routine) {
    keyPress_[control] = std::move(routine);
}
void Screen::onKeyDown(const std::string& control, std::function<bool(int, int, const std::string&)> r) {
    keyDown_[control] = std::move(r);
}


void Screen::raise(const std::string& control, Event e) {
    auto it = handlers_.find({control, e});
    if (it == handlers_.end()) return;
    // The routine is copied before it runs, so a routine that re-registers its own handler does
    // not destroy the function still running.
    auto routine = it->second;
    program_.guard(routine);
}

// Returning true stops Qt from delivering the event to the widget.
bool Screen::eventFilter(QObject* obj, QEvent* e) {
    if (program_.ended()) {
        // No further event runs once the program has ended.
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease: return true;
            default: return false;
        }
    }
    if (obj == window_) {
        if (e->type() == QEvent::WindowActivate && !activated_) {
            activated_ = true;
            program_.guard([this] { activate(); });
        }
        // Clearing the flag on deactivation or hide makes the next activation or show run activate
        // again.
        if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide) activated_ = false;
        // At window level only the screen's key press runs, and only with key preview on; setting
        // the code to 0 swallows the key.
        if (e->type() == QEvent::KeyPress && def_.keyPreview && screenKeyPress_) {
            int a = keyAscii(static_cast<QKeyEvent*>(e));
            if (a) {
                bool swallow = false;
                program_.guard([&] {
                    int k = a;
                    screenKeyPress_(k);
                    swallow = k == 0;
                });
                return swallow;
            }
        }
        return false;
    }
    Control* ctl = nullptr;
    // Linear scan that finds the control owning the widget; events from other objects pass through
    // untouched.
    for (auto& c : controls_)
        if (c->widget() == obj) ctl = c.get();
    if (!ctl) return false;
    switch (e->type()) {
        case QEvent::FocusIn:
            lastFocus_ = ctl;
            raise(ctl->name(), Event::GotFocus);
            return false;
        case QEvent::FocusOut: {
            auto* fe = static_cast<QFocusEvent*>(e);
            // A window losing the activation is no lost focus of the control.
            if (fe->reason() == Qt::ActiveWindowFocusReason || fe->reason() == Qt::PopupFocusReason) return false;
            raise(ctl->name(), Event::LostFocus);
            return false;
        }
        case QEvent::MouseButtonPress:
            // Buttons and lists get Click from their signals, so only these kinds raise it from
            // the raw mouse press, which avoids a double Click.
            if (ctl->kind() == Kind::Label || ctl->kind() == Kind::Picture || ctl->kind() == Kind::TextBox ||
                ctl->kind() == Kind::MaskedBox)
                raise(ctl->name(), Event::Click);
            return false;
        case QEvent::MouseButtonDblClick:
            // List boxes already raise DblClick from itemDoubleClicked.
            if (ctl->kind() != Kind::ListBox) raise(ctl->name(), Event::DblClick);
            return false;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // Ctrl+Tab and Alt+Tab pass through to the widget.
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                moveByTab(*ctl, k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (auto* lw = qobject_cast<QListWidget*>(ctl->widget())) {
                // A selection moved with the keyboard is a click, as on the
                // original platform: look once the list has taken the key.
                int before = lw->currentRow();
                std::string name = ctl->name();
                // The zero-delay timer runs after the list has handled the key, and using lw as
                // context drops the check if the list is destroyed first.
                QTimer::singleShot(0, lw, [this, lw, before, name] {
                    if (lw->currentRow() != before && lw->currentRow() >= 0) raise(name, Event::Click);
                });
            }
            bool swallow = false;
            std::string name = ctl->name();
            // Key down runs before any key press routine, and swallowing here means no key press
            // routine sees the key.
            if (auto it = keyDown_.find(name); it != keyDown_.end()) {
                auto r = it->second;
                std::string text = k->text().toStdString();
                int vk = virtualKey(k->key());
                int sh = shiftState(k->modifiers());
                program_.guard([&] { swallow = r(vk, sh, text); });
                if (swallow || program_.ended()) return true;
            }
            int a = keyAscii(k);
            if (a == 0) return false;
            int original = a;
            if (def_.keyPreview && screenKeyPress_) {
                program_.guard([&] { screenKeyPress_(a); });
                if (a == 0 || program_.ended()) return true;
            }
            if (auto it = keyPress_.find(name); it != keyPress_.end()) {
                auto r = it->second;
                program_.guard([&] { r(a); });
                if (a == 0 || program_.ended()) return true;
            }
            // Once a routine replaces the character, the widget never receives the original key.
            // Only a line edit gets the new character inserted, so mapping 'a' (97) to 'A' (65)
            // types 'A' there, while other widgets get nothing.
            if (a != original) {
                // The routine changed the character: type that one instead.
                if (auto* le = qobject_cast<QLineEdit*>(ctl->widget())) le->insert(QString(QChar(a)));
                return true;
            }
            // Enter presses a focused button, as on the original platform.
            if (a == 13 && ctl->kind() == Kind::Button) {
                // click() emits clicked, which raises Click through the constructor's connection.
                if (auto* b = qobject_cast<QPushButton*>(ctl->widget())) b->click();
                return true;
            }
            return false;
        }
        default: return false;
    }
}

// The order holds controls with a tab index of 0 or more that can take focus, stably sorted by
// index. Forward picks the first with a larger index and backward the last with a smaller one,
// wrapping at either end. With indices 0, 2 and 5, forward from 5 gives 0 and backward from 2
// gives 0. Controls sharing the source's index are skipped.
void Screen::moveByTab(Control& from, bool forward) {
    std::vector<Control*> order;
    for (auto& c : controls_)
        if (c->tabIndex() >= 0 && c->canTakeFocus()) order.push_back(c.get());
    if (order.empty()) return;
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
    Control* target = nullptr;
    if (forward) {
        for (Control* c : order)
            if (c->tabIndex() > from.tabIndex()) { target = c; break; }
        if (!target) target = order.front();
    } else {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->tabIndex() < from.tabIndex()) { target = *it; break; }
        if (!target) target = order.back();
    }
    // A target without a widget leaves the focus where it is.
    if (target->widget()) target->widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// ---- Screens

Screens::~Screens() = default;

// A second factory under the same name replaces the first.
void Screens::add(const std::string& name, Factory f) { factories_[name] = std::move(f); }

Screen& Screens::get(const std::string& name) {
    if (auto it = screens_.find(name); it != screens_.end()) return *it->second;
    auto f = factories_.find(name);
    if (f == factories_.end()) throw std::logic_error("no screen named " + name);
    auto s = f->second(program_);
    Screen& ref = *s;
    // The screen is stored before load runs, so a load routine that asks for its own screen gets
    // this instance and no second one is built. If load throws, the screen stays stored.
    screens_[name] = std::move(s);
    ref.load();
    return ref;
}

std::vector<std::string> Screens::names() const {
    std::vector<std::string> v;
    // factories_ is a std::map, so names come out sorted, including screens not yet created.
    for (auto& [n, f] : factories_) v.push_back(n);
    return v;
}

Screen* Screens::existing(const std::string& name) const {
    auto it = screens_.find(name);
    return it == screens_.end() ? nullptr : it->second.get();
}

std::vector<Screen*> Screens::all() const {
    std::vector<Screen*> v;
    // Only screens already created are listed.
    for (auto& [n, s] : screens_) v.push_back(s.get());
    return v;
}

void Screens::hideAll() {
    // Hides the windows directly rather than through Screen::hide, so no wake event is posted.
    for (auto& [n, s] : screens_) s->window()->hide();
}

}  // namespace ui

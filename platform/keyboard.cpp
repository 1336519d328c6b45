#include "platform/keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace platform {

namespace {

class InProcessKeyboard final : public Keyboard {
public:
    bool capsLockOn() override { return on_; }
    void pressCapsLock() override { on_ = !on_; }
    std::string kind() const override { return "in-process"; }

private:
    bool on_ = false;
};

// The display's core keyboard through the X keyboard extension: the lock
// is the Lock modifier's locked state, which the Caps Lock light shows.
class X11Keyboard final : public Keyboard {
public:
    explicit X11Keyboard(Display* d) : d_(d) {}
    ~X11Keyboard() override { XCloseDisplay(d_); }
    bool capsLockOn() override {
        XkbStateRec st{};
        if (XkbGetState(d_, XkbUseCoreKbd, &st) != Success) return false;
        return (st.locked_mods & LockMask) != 0;
    }
    // Locking the modifier is what a press and release of the key does, as
    // any program may, without a synthetic key event reaching a window.
    void pressCapsLock() override {
        bool on = capsLockOn();
        XkbLockModifiers(d_, XkbUseCoreKbd, LockMask, on ? 0 : LockMask);
        XSync(d_, False);
    }
    std::string kind() const override { return "X11"; }

private:
    Display* d_;
};

}  // namespace

std::unique_ptr<Keyboard> inProcessKeyboard() { return std::make_unique<InProcessKeyboard>(); }

std::unique_ptr<Keyboard> openKeyboard(bool displayExpected, std::string* note) {
    if (!displayExpected) return inProcessKeyboard();
    const char* x = std::getenv("DISPLAY");
    int reason = -1;
    if (x && *x) {
        int major = XkbMajorVersion, minor = XkbMinorVersion;
        if (Display* d = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason))
            return std::make_unique<X11Keyboard>(d);
    }
    if (note)
        *note = "Caps Lock: no X keyboard could be reached on this display (" + std::to_string(reason) +
                "); its state is kept by the program only.";
    return inProcessKeyboard();
}

}  // namespace platform

#pragma once
// The keyboard's Caps Lock, as the program forces it on. On an X11 display
// the real lock state is read and set through the X keyboard extension; on
// any other display (a Wayland session) and without a display the state is
// kept in the program, since nothing else can be asked.
#include <memory>
#include <string>

namespace platform {

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Whether Caps Lock is on (its byte in the keyboard state is not 0).
    virtual bool capsLockOn() = 0;
    // A press and a release of the Caps Lock key: toggles the lock.
    virtual void pressCapsLock() = 0;
    // "X11" for the real keyboard, "in-process" otherwise.
    virtual std::string kind() const = 0;
};

// The keyboard of this session. `displayExpected` says a window system is
// being used (not the offscreen platform); when it is and no X keyboard can
// be reached, `note` receives one line saying the state is kept in-process.
std::unique_ptr<Keyboard> openKeyboard(bool displayExpected, std::string* note);

// The in-process keyboard alone (tests, headless runs): Caps Lock off at first.
std::unique_ptr<Keyboard> inProcessKeyboard();

}  // namespace platform

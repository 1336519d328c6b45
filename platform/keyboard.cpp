#include "platform/keyboard.h"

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

}  // namespace

std::unique_ptr<Keyboard> inProcessKeyboard() { return std::make_unique<InProcessKeyboard>(); }

std::unique_ptr<Keyboard> openKeyboard(bool displayExpected, std::string* note) {
    if (displayExpected && note)
        *note = "Caps Lock: no X keyboard could be reached on this display; its state is kept by the program only.";
    return inProcessKeyboard();
}

}  // namespace platform

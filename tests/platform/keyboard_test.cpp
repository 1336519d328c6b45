// The keyboard's Caps Lock: the real lock of an X display (a private Xvfb
// server), and the state kept in the program where no X keyboard is there.
#include <gtest/gtest.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/keyboard.h"

namespace {

// An Xvfb server of its own for the test; DISPLAY names it while it runs.
class PrivateX {
public:
    PrivateX() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The number and its line end may come in two writes; the pipe stays
        // open until both are read, or the server fails on the second.
        std::string number;
        char ch;
        while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
        const char* old = std::getenv("DISPLAY");
        if (old) oldDisplay_ = old;
        if (display_.empty()) return;
        ::setenv("DISPLAY", display_.c_str(), 1);
        // The server says its number before it takes clients: wait until it does.
        for (int i = 0; i < 200; ++i) {
            if (Display* d = XOpenDisplay(display_.c_str())) {
                XCloseDisplay(d);
                return;
            }
            ::usleep(25000);
        }
        display_.clear();
    }
    ~PrivateX() {
        if (oldDisplay_.empty()) ::unsetenv("DISPLAY");
        else ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st;
            ::waitpid(pid_, &st, 0);
        }
    }
    bool running() const { return !display_.empty(); }

    // The lock as another client of the display sees it.
    bool capsLockSeenByAnotherClient() const {
        Display* d = XOpenDisplay(display_.c_str());
        if (!d) return false;
        XkbStateRec st{};
        XkbGetState(d, XkbUseCoreKbd, &st);
        XCloseDisplay(d);
        return (st.locked_mods & LockMask) != 0;
    }

private:
    pid_t pid_ = -1;
    std::string display_, oldDisplay_;
};

TEST(Keyboard, OnAnXDisplayTheRealLockIsReadAndSet) {
    PrivateX x;
    ASSERT_TRUE(x.running()) << "Xvfb could not be started";
    std::string note;
    auto kb = platform::openKeyboard(true, &note);
    EXPECT_EQ(kb->kind(), "X11");
    EXPECT_EQ(note, "");
    EXPECT_FALSE(kb->capsLockOn());
    kb->pressCapsLock();
    EXPECT_TRUE(kb->capsLockOn());
    EXPECT_TRUE(x.capsLockSeenByAnotherClient());
    kb->pressCapsLock();
    EXPECT_FALSE(x.capsLockSeenByAnotherClient());
}

TEST(Keyboard, WithoutAnXKeyboardTheStateIsKeptInTheProgram) {
    struct Case {
        const char* display;  // nullptr: none
        bool expected;
        bool noted;
    };
    for (const Case& c : {Case{nullptr, false, false}, Case{nullptr, true, true}, Case{":98765", true, true}}) {
        const char* old = std::getenv("DISPLAY");
        std::string saved = old ? old : "";
        if (c.display) ::setenv("DISPLAY", c.display, 1);
        else ::unsetenv("DISPLAY");
        std::string note;
        auto kb = platform::openKeyboard(c.expected, &note);
        if (old) ::setenv("DISPLAY", saved.c_str(), 1);
        else ::unsetenv("DISPLAY");
        EXPECT_EQ(kb->kind(), "in-process");
        EXPECT_EQ(!note.empty(), c.noted) << (c.display ? c.display : "(none)") << " " << note;
        EXPECT_FALSE(kb->capsLockOn());
        kb->pressCapsLock();
        EXPECT_TRUE(kb->capsLockOn());
    }
}

}  // namespace

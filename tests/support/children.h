#pragma once
// Child processes for tests of what happens between programs: a body run in
// a forked child, one killed while it runs, and a peer that answers commands.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace vtest {

// Runs `body` in a forked child and returns its exit status (the body's
// return value; 99 for an exception, 128+n for signal n).
int runChild(const std::function<int()>& body);
// The same, the child killed (SIGKILL) after `delay` unless it ended before.
int runChildKilledAfter(const std::function<int()>& body, std::chrono::microseconds delay);

// What a shell command printed (standard output and error together) and its
// exit status (128 when a signal ended it).
struct CommandOutcome {
    int status = -1;
    std::string out;
};
CommandOutcome runCommand(const std::string& cmd);

// A child process running alongside the test, talking over two pipes: the
// parent sends one-letter commands, the child answers with one byte each.
class Peer {
public:
    // `serve(cmd)` runs in the child for each command byte; its result byte
    // is sent back (for a platform::Failure thrown, failureAnswer of its
    // number; '?' for anything else thrown). Command 'q' ends the child.
    explicit Peer(std::function<char(char)> serve);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    char ask(char cmd);
    // The answer for a failure with this number: a letter told apart by it.
    static char failureAnswer(int number) { return static_cast<char>('A' + number % 26); }

private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
};

}  // namespace vtest

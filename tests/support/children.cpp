/*
 * Forks child processes for tests. forkRunning runs a body in a child that ends with _exit and the
 * body's result, and waitFor turns the wait status into one number; runChild and
 * runChildKilledAfter pair them. Peer forks a child that reads one command byte from one pipe and
 * writes one answer byte to another, until 'q' or end of input. Its destructor sends 'q', closes
 * both ends and reaps the child. runCommand collects a shell command's merged output through
 * popen.
 */
#include "tests/support/children.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/failure.h"

namespace vtest {

namespace {

pid_t forkRunning(const std::function<int()>& body) {
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    // The child leaves with _exit, so the parent's atexit handlers and static destructors never
    // run in it.
    if (pid == 0) {
        int rc = 99;
        try {
            rc = body();
        } catch (...) {
            rc = 99;
        }
        ::_exit(rc);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Signal n becomes 128+n: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

int runChild(const std::function<int()>& body) { return waitFor(forkRunning(body)); }

int runChildKilledAfter(const std::function<int()>& body, std::chrono::microseconds delay) {
    pid_t pid = forkRunning(body);
    // A child that ended before the delay stays unreaped, so the kill does nothing and its own
    // exit status comes back.
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    return waitFor(pid);
}

Peer::Peer(std::function<char(char)> serve) {
    int toChild[2], toParent[2];
    if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) throw std::runtime_error("pipe");
    fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        char c;
        // Ends on 'q', or when the parent closes its write end and read returns 0.
        while (::read(toChild[0], &c, 1) == 1 && c != 'q') {
            char r = '!';
            try {
                r = serve(c);
            } catch (const platform::Failure& f) {
                r = failureAnswer(f.number());
            } catch (...) {
                r = '?';
            }
            if (::write(toParent[1], &r, 1) != 1) break;
        }
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    out_ = toChild[1];
    in_ = toParent[0];
}

Peer::~Peer() {
    char q = 'q';
    if (::write(out_, &q, 1) != 1) {
    }
    ::close(out_);
    ::close(in_);
    int st;
    ::waitpid(pid_, &st, 0);
}

char Peer::ask(char cmd) {
    // 0 when either pipe fails, as after the child has gone.
    if (::write(out_, &cmd, 1) != 1) return 0;
    char r = 0;
    if (::read(in_, &r, 1) != 1) return 0;
    return r;
}

CommandOutcome runCommand(const std::string& cmd) {
    CommandOutcome r;
    FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!f) throw std::runtime_error("popen");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.out.append(buf, n);
    int st = ::pclose(f);
    // Any end other than a normal exit gives 128.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    return r;
}

}  // namespace vtest

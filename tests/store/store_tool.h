/*
 * Gives the store tool's tests a fixture that runs the built velmora-store program through the
 * shell and collects its exit status, standard output and standard error through two files under a
 * fresh temporary root. SetUp makes the G folder and exports the drive variables, so every later
 * run finds its drives. engine() opens an SQLite engine with only drive M, over a chosen
 * directory, so a test can look at what the tool wrote. TearDown drops that engine, and lineOf
 * picks one file's line out of the tool's output.
 */
#pragma once
// velmora-store run as a program against a temporary drive map: the fixture
// the store tool's tests share.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/drives.h"
#include "platform/engine/engine.h"
#include "tests/support/temp_drives.h"

namespace storetest {

namespace fs = std::filesystem;

inline const std::vector<std::string> kTwelve = {"cusfile.mdb", "detail.mdb",  "comment.mdb",   "stock.mdb",
                                                 "trans.mdb",   "invoice.mdb", "insurance.mdb", "mail1.mdb",
                                                 "mail2.mdb",   "mail3.mdb",   "mail4.mdb",     "mail5.mdb"};

// Each embedded quote becomes '\'' (close, escaped quote, reopen), so any argument reaches the
// tool as one word: it's becomes 'it'\''s'.
inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

using vtest::readBytes;

struct Result {
    int status = -1;
    std::string out, err;
};

class StoreTool : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "G");
        // The tool reads its drive map from the environment it inherits.
        vtest::exportDrivesToChildren(root_);
    }
    void TearDown() override { engine_.reset(); }

    Result run(const std::vector<std::string>& args) {
        std::string cmd = quote(std::string(VELMORA_BIN_DIR) + "/velmora-store");
        for (auto& a : args) cmd += " " + quote(a);
        // Each run overwrites the out and err files of the run before.
        cmd += " >" + quote((root_ / "out").string()) + " 2>" + quote((root_ / "err").string());
        int rc = std::system(cmd.c_str());
        Result r;
        // A tool ended by a signal gives status -1.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = readBytes(root_ / "out");
        r.err = readBytes(root_ / "err");
        return r;
    }

    platform::Engine& engine(const fs::path& dir) {
        // Each call maps M alone, at dir, and replaces any engine made by an earlier call.
        drives_ = platform::DriveMap();
        drives_.set('M', dir);
        engine_ = platform::makeSqliteEngine(drives_, locale_);
        return *engine_;
    }

    // The line of `check` output about one file.
    static std::string lineOf(const std::string& out, const std::string& file) {
        std::istringstream in(out);
        std::string line;
        // rfind from position 0 is a prefix test on "file ", so the first line starting with the
        // name and a space wins; "" when no line matches.
        while (std::getline(in, line))
            if (line.rfind(file + " ", 0) == 0) return line;
        return "";
    }

    vtest::TempDir dir_;
    // Declared after dir_, so dir_ is already built when its path is read here.
    const fs::path root_ = dir_.path();
    const fs::path m_ = root_ / "M";
    platform::DriveMap drives_;
    platform::Locale locale_{"MM/dd/yyyy"};
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace storetest

#pragma once
// velmora-store run as a program against a temporary drive map: the fixture
// the store tool's tests share.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dates.h"
#include "platform/drives.h"
#include "platform/engine/engine.h"

namespace storetest {

namespace fs = std::filesystem;

inline const std::vector<std::string> kTwelve = {"cusfile.mdb", "detail.mdb",  "comment.mdb",   "stock.mdb",
                                                 "trans.mdb",   "invoice.mdb", "insurance.mdb", "mail1.mdb",
                                                 "mail2.mdb",   "mail3.mdb",   "mail4.mdb",     "mail5.mdb"};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Result {
    int status = -1;
    std::string out, err;
};

class StoreTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "velmora-store-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        m_ = root_ / "M";
        fs::create_directories(root_ / "G");
        fs::create_directories(root_ / "config");
        // The tool reads its drive map from the environment it inherits.
        setenv("VELMORA_DRIVE_M", m_.c_str(), 1);
        setenv("VELMORA_DRIVE_G", (root_ / "G").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    void TearDown() override {
        engine_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    Result run(const std::vector<std::string>& args) {
        std::string cmd = quote(std::string(VELMORA_BIN_DIR) + "/velmora-store");
        for (auto& a : args) cmd += " " + quote(a);
        cmd += " >" + quote((root_ / "out").string()) + " 2>" + quote((root_ / "err").string());
        int rc = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(root_ / "out");
        r.err = slurp(root_ / "err");
        return r;
    }

    platform::Engine& engine(const fs::path& dir) {
        drives_ = platform::DriveMap();
        drives_.set('M', dir);
        engine_ = platform::makeSqliteEngine(drives_, locale_);
        return *engine_;
    }

    // The line of `check` output about one file.
    static std::string lineOf(const std::string& out, const std::string& file) {
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(file + " ", 0) == 0) return line;
        return "";
    }

    fs::path root_, m_;
    platform::DriveMap drives_;
    platform::Locale locale_{"MM/dd/yyyy"};
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace storetest

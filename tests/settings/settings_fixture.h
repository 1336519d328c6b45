/*
 * Gives each settings test two temporary directories reached as drives M (the store's data) and G
 * (the workstation's), file channels over their drive map, a workstation, a settings state and an
 * environment that bundles the channels, workstation and state. The settings functions under test
 * read and write through `env_`, so a test sets `state_` and then calls them. Helpers read and
 * write raw bytes and split or join files of CRLF-ended lines.
 */
#pragma once
// Temporary directories standing in for the data drive M and the local drive G.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/files.h"
#include "platform/workstation.h"
#include "settings/system_spec.h"
#include "tests/support/temp_drives.h"

namespace settings_test {

namespace fs = std::filesystem;

class SettingsFixture : public ::testing::Test {
protected:
    fs::path M() const { return drives_.M(); }
    fs::path G() const { return drives_.G(); }

public:
    static std::string slurp(const fs::path& p) { return vtest::readBytes(p); }
    static void spit(const fs::path& p, const std::string& bytes) { vtest::writeBytes(p, bytes); }
    // Splits on CRLF only, so a bare LF stays inside its line. A final CRLF adds no empty line,
    // text after the last CRLF becomes a last line, and empty input gives no lines.
    static std::vector<std::string> lines(const std::string& bytes) {
        std::vector<std::string> out;
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t e = bytes.find("\r\n", pos);
            if (e == std::string::npos) { out.push_back(bytes.substr(pos)); break; }
            out.push_back(bytes.substr(pos, e - pos));
            pos = e + 2;
        }
        return out;
    }
    // Writes the first `count` lines, each ending in CRLF; a count past the end stops at the last
    // line, so join(lines(x), n) cuts a file down to n lines.
    static std::string join(const std::vector<std::string>& ls, size_t count) {
        std::string s;
        for (size_t i = 0; i < count && i < ls.size(); ++i) s += ls[i] + "\r\n";
        return s;
    }

protected:
    // Saves `spec` with `filler` as the store's files.
    void saveSpec(const settings::SystemSpec& spec, double filler = 0) {
        // SaveSystemSpec writes whatever `state_` holds, so both values must be set before it
        // runs.
        state_.spec = spec;
        state_.filler = filler;
        settings::SaveSystemSpec(*env_);
    }

    vtest::TempDrives drives_;
    std::unique_ptr<platform::FileChannels> files_ = std::make_unique<platform::FileChannels>(drives_.map());
    platform::Workstation workstation_{fs::path()};
    settings::SettingsState state_;
    // Built from `*files_` and `state_`, so it must be declared after both or it would be made
    // from members that do not exist yet.
    std::unique_ptr<settings::SettingsEnv> env_ =
        std::make_unique<settings::SettingsEnv>(settings::SettingsEnv{*files_, workstation_, state_, {}, {}});
};

}  // namespace settings_test

/*
 * Makes temporary directories and drives for tests. TempDir gets a unique directory from mkdtemp
 * and removes it with everything in it on destruction. TempDrives makes M and G inside that
 * directory and maps them as drives. exportDrivesToChildren sets the environment that programs
 * started later read, and small helpers read, write and list files as raw bytes.
 */
#include "tests/support/temp_drives.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vtest {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer data() gives.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // Kept for a look at what a test wrote (the PDF files of the print tests).
    if (std::getenv("VELMORA_KEEP_TEST_OUTPUT")) return;
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

TempDrives::TempDrives() {
    fs::create_directories(M());
    fs::create_directories(G());
    map_.set('M', M());
    map_.set('G', G());
}

void exportDrivesToChildren(const fs::path& root) {
    fs::create_directories(root / "cfg");
    fs::create_directories(root / "run");
    // owner_all is 0700, the mode the XDG runtime directory rules require.
    fs::permissions(root / "run", fs::perms::owner_all);
    ::setenv("VELMORA_DRIVE_M", (root / "M").c_str(), 1);
    ::setenv("VELMORA_DRIVE_G", (root / "G").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "cfg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare them.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vtest

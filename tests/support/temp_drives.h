#pragma once
// Temporary drives for tests: a fresh directory removed with everything in it
// at the end, and the data drive M and the local drive G as two folders of
// one, with the drive map over them; small file helpers beside them.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace vtest {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory; kept when the
// environment sets VELMORA_KEEP_TEST_OUTPUT.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// M and G in a fresh directory: root()/M and root()/G, mapped as M: and G:.
class TempDrives {
public:
    TempDrives();
    const fs::path& root() const { return dir_.path(); }
    fs::path M() const { return root() / "M"; }
    fs::path G() const { return root() / "G"; }
    const platform::DriveMap& map() const { return map_; }

private:
    TempDir dir_;
    platform::DriveMap map_;
};

// Points the programs a test starts at drives under `root`: M: at root/M and
// G: at root/G (left for the programs to make), their configuration at
// root/cfg and their runtime directory at root/run (both made here).
void exportDrivesToChildren(const fs::path& root);

std::string readBytes(const fs::path& p);
void writeBytes(const fs::path& p, const std::string& bytes);
// Names in a directory, sorted.
std::vector<std::string> listDir(const fs::path& dir);

}  // namespace vtest

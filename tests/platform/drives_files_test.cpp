// The drive map and the plain file operations.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <optional>

#include "platform/codepage.h"
#include "platform/files.h"
#include "support.h"

using namespace platform;
using vtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Two temporary directories mapped as drives M and G; each test builds its own, so no file carries
// from one test to another.
struct Drives {
    TempDir m, g;
    DriveMap map;
    Drives() {
        map.set('M', m.path());
        map.set('g', g.path());  // letters in either case
    }
};

// Sets or clears environment variables for one test and puts them back after.
class EnvOverride {
public:
    // Only the first set of a name records its original value, so setting the same name twice
    // still restores what was there before the test.
    void set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // A variable absent before is saved as nullopt, and the destructor then unsets it
            // rather than leaving an empty value.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Restores every touched name when the override leaves scope, which also happens when a failed
    // ASSERT returns from the test early.
    ~EnvOverride() {
        for (auto& [k, v] : saved_) {
            if (v) ::setenv(k.c_str(), v->c_str(), 1);
            else ::unsetenv(k.c_str());
        }
    }

private:
    // Keyed by variable name; nullopt means the variable was unset.
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

// ---- drive map

TEST(DriveMap, NamesMatchWithoutRegardToCase) {
    Drives d;
    vtest::writeBytes(d.m / "WSpec.old", "old\r\n");
    EXPECT_TRUE(d.map.exists("M:\\wspec.old"));
    EXPECT_TRUE(d.map.exists("m:\\WSPEC.OLD"));
    // resolve returns the entry as it is spelled on disk, not as typed.
    EXPECT_EQ(d.m / "WSpec.old", d.map.resolve("M:\\wspec.old"));
    // A new file takes its name as given.
    EXPECT_EQ(d.m / "NewName.Dat", d.map.resolve("M:\\NewName.Dat"));
    // The local prefix "G:" names the root of drive G.
    vtest::writeBytes(d.g / "LocalSPEC.DAT", "x");
    // "G:" with no backslash reaches the root of G, and case is matched without regard there too.
    EXPECT_EQ(d.g / "LocalSPEC.DAT", d.map.resolve("G:localspec.dat"));
}

TEST(DriveMap, CopyOverReplacesTheFileOfAnyCase) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "cusfile.mdb", "old contents");
    vtest::writeBytes(d.m / "CusfileCompacted.mdb", "new");
    // Both names differ in case from the disk entries: the copy writes over the existing
    // "cusfile.mdb" instead of creating a second "Cusfile.mdb", and the listing shows just the two
    // files.
    files.copy("M:\\Cusfilecompacted.mdb", "M:\\Cusfile.mdb");
    EXPECT_EQ((std::vector<std::string>{"CusfileCompacted.mdb", "cusfile.mdb"}), vtest::listDir(d.m.path()));
    EXPECT_EQ("new", vtest::readBytes(d.m / "cusfile.mdb"));
    EXPECT_EQ("new", vtest::readBytes(d.m / "CusfileCompacted.mdb"));  // the source stays
}

TEST(DriveMap, NamesLeavingTheDirectoryAreRefused) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "ok.dat", "x");
    fs::create_directory(d.m / "sub");
    vtest::writeBytes(d.m / "sub" / "inner.dat", "x");
    // Refused: .. and ., any subdirectory, forward slashes, a name without a drive, an empty file
    // name, a colon inside the name and a drive that is not a letter. The embedded NUL needs the
    // length-taking constructor; a plain literal would stop at the NUL and leave the ordinary name
    // M:\ok.dat.
    const std::string bad[] = {
        "M:\\..\\etc\\passwd", "M:\\..", "M:\\.", "M:\\sub\\inner.dat", "M:\\sub/inner.dat", "M:/etc/passwd",
        "M:\\/etc/passwd", "/etc/passwd", "etc/passwd", "M:\\", "M:", "", std::string("M:\\ok.dat\0.x", 12),
        "M:\\a:b", "1:\\x",
    };
    for (const auto& name : bad) {
        SCOPED_TRACE(name);
        try {
            d.map.resolve(name);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& f) {
            EXPECT_EQ(64, f.number());
            // The message must not reveal the host directory behind M.
            EXPECT_EQ(std::string::npos, std::string(f.what()).find(d.m.path().string()));
        }
        // Every file operation refuses the same names with 64, and a copy refuses them on either
        // side.
        EXPECT_FAILURE(64, files.openInput(name));
        EXPECT_FAILURE(64, files.openOutput(name));
        EXPECT_FAILURE(64, files.remove(name));
        EXPECT_FAILURE(64, files.copy("M:\\ok.dat", name));
        EXPECT_FAILURE(64, files.copy(name, "M:\\copy.dat"));
    }
    // Nothing escaped into the parent directory, nothing was removed.
    EXPECT_TRUE(fs::exists(d.m / "sub" / "inner.dat"));
    // copy.dat is the destination of the refused copies; its absence shows none of them wrote
    // anything.
    EXPECT_FALSE(fs::exists(d.m / "copy.dat"));
    // Names that only look odd are ordinary names.
    EXPECT_NO_THROW(d.map.resolve("M:\\..dat"));
    EXPECT_NO_THROW(d.map.resolve("M:\\a b.c.d"));
}

// Two entries that differ only in case are one name to the program: which
// one it would get is not for the directory order to decide.
TEST(DriveMap, TwoNamesDifferingOnlyInCaseAreRefusedNamingBoth) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "Cusfile.Mdb", "one");
    vtest::writeBytes(d.m / "cUSFILE.mdb", "two");
    // Even the spelling that matches one entry exactly is refused: an exact match does not win
    // over the other entry.
    for (const char* name : {"M:\\cusfile.mdb", "M:\\Cusfile.Mdb"}) {
        SCOPED_TRACE(name);
        try {
            d.map.resolve(name);
            ADD_FAILURE() << "resolved";
        } catch (const Failure& f) {
            // 75, with both entries named in program form.
            EXPECT_EQ(75, f.number());
            EXPECT_NE(std::string::npos, f.description().find("M:\\Cusfile.Mdb")) << f.description();
            EXPECT_NE(std::string::npos, f.description().find("M:\\cUSFILE.mdb")) << f.description();
        }
        // A copy onto the ambiguous name is refused too, and both entries keep their contents.
        EXPECT_FAILURE(75, files.copy("M:\\other.dat", name));
    }
    EXPECT_EQ("one", vtest::readBytes(d.m / "Cusfile.Mdb"));
    EXPECT_EQ("two", vtest::readBytes(d.m / "cUSFILE.mdb"));
}

// A link may lead to another file of its drive; one leading out of it is
// refused as a name leaving the directory would be.
TEST(DriveMap, LinksLeadingOutOfTheDriveAreRefused) {
    Drives d;
    TempDir elsewhere;
    vtest::writeBytes(elsewhere / "private.txt", "private");
    vtest::writeBytes(d.m / "real.mdb", "data");
    // A link to another file of the same directory resolves to the link's own path, not to its
    // target.
    fs::create_symlink(d.m / "real.mdb", d.m / "inside.mdb");
    fs::create_symlink(elsewhere / "private.txt", d.m / "outside.old");
    // A relative target that climbs out through the parent of M's directory is refused like the
    // absolute one.
    fs::create_symlink("../" + elsewhere.path().filename().string() + "/private.txt", d.m / "relative.old");
    EXPECT_EQ(d.m / "inside.mdb", d.map.resolve("M:\\INSIDE.mdb"));
    for (const char* name : {"M:\\outside.old", "M:\\relative.old"}) {
        SCOPED_TRACE(name);
        // Each is refused with 64 by resolve, by openInput and as a copy source, so nothing of the
        // outside file reaches M.
        EXPECT_FAILURE(64, d.map.resolve(name));
        FileChannels files(d.map);
        EXPECT_FAILURE(64, files.openInput(name));
        EXPECT_FAILURE(64, files.copy(name, "M:\\copy.dat"));
    }
    EXPECT_FALSE(fs::exists(d.m / "copy.dat"));
}

TEST(DriveMap, FailuresNameTheProgramPathNotTheHostPath) {
    Drives d;
    FileChannels files(d.map);
    try {
        // A missing file gives 53 "File not found"; file() reports the name as the program gave
        // it.
        files.openInput("M:\\NoSuch.dat");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(53, f.number());
        EXPECT_EQ("File not found", f.description());
        EXPECT_EQ("M:\\NoSuch.dat", f.file());
        EXPECT_EQ(std::string::npos, std::string(f.what()).find(d.m.path().string()));
    }
    DriveMap unmapped;
    try {
        // A letter with no mapping at all gives 76.
        unmapped.resolve("Q:\\x.dat");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(76, f.number());
        EXPECT_EQ("Q:\\x.dat", f.file());
    }
    // A mapped drive whose directory is missing.
    DriveMap gone;
    // Mapped to a directory that does not exist: opening for output there gives 76 as well.
    gone.set('M', d.m / "missing");
    try {
        FileChannels(gone).openOutput("M:\\x.dat");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(76, f.number());
        EXPECT_EQ(std::string::npos, std::string(f.what()).find(d.m.path().string()));
    }
    // The file-exists test answers false there instead of failing.
    EXPECT_FALSE(FileChannels(gone).exists("M:\\x.dat"));
    EXPECT_FALSE(FileChannels(unmapped).exists("Q:\\x.dat"));
}

TEST(DriveMap, ConfigurationFileEnvironmentAndDefaults) {
    TempDir home;
    EnvOverride env;
    env.set("XDG_CONFIG_HOME", (home / "config").string());
    env.set("XDG_DATA_HOME", (home / "data").string());
    // Clears VELMORA_DRIVE_A to VELMORA_DRIVE_Z so the host's own settings cannot reach the
    // results; the override puts them back at the end.
    for (char c = 'A'; c <= 'Z'; ++c) env.set(("VELMORA_DRIVE_" + std::string(1, c)).c_str(), std::nullopt);

    // No file, no environment: M and G under XDG_DATA_HOME.
    DriveMap defaults = DriveMap::fromEnvironment();
    // Without a file or variables only M and G are mapped; Q has no root, and the configuration
    // directory is XDG_CONFIG_HOME/velmora.
    EXPECT_EQ(home / "data" / "velmora" / "M", defaults.root('M'));
    EXPECT_EQ(home / "data" / "velmora" / "G", defaults.root('G'));
    EXPECT_FALSE(defaults.root('Q'));
    EXPECT_EQ(home / "config" / "velmora", defaults.configDir());

    // XDG_DATA_HOME unset: ~/.local/share.
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", (home / "h").string());
    // With XDG_DATA_HOME unset the default falls back to HOME/.local/share.
    EXPECT_EQ(home / "h" / ".local" / "share" / "velmora" / "M", DriveMap::fromEnvironment().root('M'));

    fs::create_directories(home / "config" / "velmora");
    // The file mixes CRLF and LF ends, a # comment, a blank line, a lower-case letter, blanks
    // around name and value and a line with no equals sign, which does not stop the file loading;
    // each mapped line replaces the default for its letter.
    vtest::writeBytes(home / "config" / "velmora" / "drives.conf",
                      "# the store's drives\r\n"
                      "M=/srv/velmora/data\r\n"
                      "\n"
                      "q=/srv/q\n"
                      " G = /srv/local \n"
                      "not a line\n");
    DriveMap conf = DriveMap::fromEnvironment();
    EXPECT_EQ(fs::path("/srv/velmora/data"), conf.root('M'));
    EXPECT_EQ(fs::path("/srv/q"), conf.root('Q'));
    EXPECT_EQ(fs::path("/srv/local"), conf.root('G'));

    // The environment overrides a line.
    env.set("VELMORA_DRIVE_M", "/elsewhere/m");
    // A VELMORA_DRIVE_ variable overrides only its own letter; Q still comes from the file.
    DriveMap over = DriveMap::fromEnvironment();
    EXPECT_EQ(fs::path("/elsewhere/m"), over.root('M'));
    EXPECT_EQ(fs::path("/srv/q"), over.root('Q'));
}

// ---- sequential text

struct FieldCase {
    const char* name;
    std::string content;
    // Fields expected in order; after them one more read must fail.
    std::vector<std::string> fields;  // then input past end
};

TEST(TextFiles, SequentialFieldReading) {
    // Blanks around an unquoted field are dropped, inner ones kept; quotes keep commas and blanks;
    // each empty line or trailing comma yields an empty field; a missing last line end, a bare LF
    // or a bare CR still ends a line.
    const FieldCase cases[] = {
        {"commas and line ends end fields", "a,b\r\nc\r\n", {"a", "b", "c"}},
        {"blanks around fields are skipped", "  a  ,\t b c \r\n", {"a", "b c"}},
        {"quoted field keeps commas and blanks", "\" x, y \",z\r\n", {" x, y ", "z"}},
        {"text after a closing quote is skipped", "\"ab\"cd,e\r\n", {"ab", "e"}},
        {"empty lines are empty fields", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"trailing commas give empty fields", "a,b,c,,,,\r\n", {"a", "b", "c", "", "", "", ""}},
        {"last line without line end", "1,2", {"1", "2"}},
        {"bare LF and bare CR end lines", "a\nb\rc", {"a", "b", "c"}},
        {"a number with a blank for its sign", " 15 \r\n .5 \r\n-3 \r\n", {"15", ".5", "-3"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drives d;
        FileChannels files(d.map);
        vtest::writeBytes(d.m / "SEQ.DAT", c.content);
        auto in = files.openInput("M:\\seq.dat");
        std::vector<std::string> got;
        // Reads exactly as many fields as expected, so the read after the loop is the one past the
        // end; for the empty file it is the first read.
        for (size_t i = 0; i < c.fields.size(); ++i) got.push_back(in->readField());
        EXPECT_EQ(c.fields, got);
        try {
            in->readField();
            ADD_FAILURE() << "read past the end";
        } catch (const Failure& f) {
            EXPECT_EQ(62, f.number());
            EXPECT_EQ("Input past end of file", f.description());
            // The failure names the file as opened, M:\seq.dat, not the on-disk SEQ.DAT.
            EXPECT_EQ("M:\\seq.dat", f.file());
        }
    }
}

TEST(TextFiles, WholeLines) {
    Drives d;
    FileChannels files(d.map);
    // readLine returns whole lines, commas and outer blanks included.
    vtest::writeBytes(d.m / "L.DAT", "first, with comma\r\n\r\n  blanks kept  \r\nlast");
    auto in = files.openInput("M:\\l.dat");
    EXPECT_EQ("first, with comma", in->readLine());
    EXPECT_EQ("", in->readLine());
    EXPECT_EQ("  blanks kept  ", in->readLine());
    // The last line has no line end, yet atEnd turns true only once it has been read.
    EXPECT_FALSE(in->atEnd());
    EXPECT_EQ("last", in->readLine());
    EXPECT_TRUE(in->atEnd());
    EXPECT_FAILURE(62, in->readLine());
}

TEST(TextFiles, CodePageAndLineEndsOnWriteAndRead) {
    Drives d;
    FileChannels files(d.map);
    // Text is UTF-8 inside the program and Windows-1252 in the file.
    auto out = files.openOutput("M:\\Out.Dat");
    // é and € become the single bytes E9 and 80, writeLine appends CRLF, write appends nothing,
    // and a character the code page lacks becomes "?".
    out->writeLine("caf\xC3\xA9 \xE2\x82\xAC" "5");  // "café €5"
    out->write("x");
    out->writeLine("");
    out->writeLine("\xE6\x97\xA5");  // outside the code page
    out->close();
    EXPECT_EQ(std::string("caf\xE9 \x80" "5\r\nx\r\n?\r\n"), vtest::readBytes(d.m / "Out.Dat"));

    // Reading maps the other way: E9 and 80 back to é and €, and 93 and 94 to curly double quotes.
    vtest::writeBytes(d.m / "In.Dat", std::string("\xE9,\x80\r\n\x93q\x94\r\n"));
    auto in = files.openInput("M:\\in.dat");
    EXPECT_EQ("\xC3\xA9", in->readField());
    EXPECT_EQ("\xE2\x82\xAC", in->readField());
    EXPECT_EQ("\xE2\x80\x9Cq\xE2\x80\x9D", in->readLine());
    // Every byte survives a round trip through the program's text.
    std::string all;
    // Bytes 1 to 255, each of which must come back unchanged through cp1252ToUtf8 and
    // utf8ToCp1252.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(all, utf8ToCp1252(cp1252ToUtf8(all)));
}

TEST(TextFiles, CloseAllCommitsOutputsAndClosesInputs) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "A.DAT", "1,2\r\n");
    auto in = files.openInput("M:\\a.dat");
    auto out = files.openOutput("M:\\B.DAT");
    out->writeLine("written");
    // An output is not visible under its name until it is committed.
    EXPECT_FALSE(fs::exists(d.m / "B.DAT"));  // nothing visible before the close
    EXPECT_EQ(2u, files.openCount());
    files.closeAll();
    EXPECT_EQ(0u, files.openCount());
    EXPECT_EQ("written\r\n", vtest::readBytes(d.m / "B.DAT"));
    // After closeAll both handles refuse further use with 52.
    EXPECT_FAILURE(52, in->readField());
    EXPECT_FAILURE(52, out->writeLine("more"));
    files.closeAll();  // nothing left: a second close-all is harmless
    EXPECT_EQ("written\r\n", vtest::readBytes(d.m / "B.DAT"));
}

TEST(TextFiles, AnOutputDroppedByAFailureLeavesTheOldFile) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "S.DAT", "complete old\r\n");
    try {
        // This output is dropped during the unwinding of the failure below, so its half-written
        // contents are discarded and the old file stays.
        auto out = files.openOutput("M:\\s.dat");
        out->writeLine("half of the new");
        throw Failure(13, "Type mismatch");
    } catch (const Failure&) {
    }
    EXPECT_EQ("complete old\r\n", vtest::readBytes(d.m / "S.DAT"));
    {
        auto out = files.openOutput("M:\\s.dat");
        out->writeLine("new");
    }  // dropped in the normal course: committed
    // Dropped with no failure in flight, the output is committed.
    EXPECT_EQ("new\r\n", vtest::readBytes(d.m / "S.DAT"));
}

TEST(TextFiles, RewriteKeepsTheTargetsPermissions) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "P.DAT", "old");
    ::chmod((d.m / "P.DAT").c_str(), 0640);
    auto out = files.openOutput("M:\\p.dat");
    out->writeLine("new");
    out->close();
    struct stat st{};
    ::stat((d.m / "P.DAT").c_str(), &st);
    // Rewriting through openOutput keeps the 0640 the existing file had.
    EXPECT_EQ(0640u, st.st_mode & 0777);
    EXPECT_EQ("new\r\n", vtest::readBytes(d.m / "P.DAT"));
}

// A copy is readable by no one its source keeps out, whatever the file it
// replaces allowed; nor does it open up what that file kept closed.
TEST(TextFiles, CopiesNeverWidenPermissions) {
    Drives d;
    FileChannels files(d.map);
    struct Case {
        unsigned source, target, expected;
    };
    // Each expected mode is the two modes ANDed: 0640 over 0664 keeps only the bits both allow,
    // 0640.
    for (const Case& c : {Case{0600, 0644, 0600}, Case{0644, 0600, 0600}, Case{0640, 0664, 0640}}) {
        SCOPED_TRACE(std::to_string(c.source) + " over " + std::to_string(c.target));
        vtest::writeBytes(d.m / "from.old", "backup");
        vtest::writeBytes(d.m / "TO.DAT", "current");
        ::chmod((d.m / "from.old").c_str(), c.source);
        ::chmod((d.m / "TO.DAT").c_str(), c.target);
        files.copy("M:\\from.old", "M:\\to.dat");
        struct stat st {};
        ::stat((d.m / "TO.DAT").c_str(), &st);
        EXPECT_EQ(c.expected, st.st_mode & 0777);
        EXPECT_EQ("backup", vtest::readBytes(d.m / "TO.DAT"));
    }
    // A new file gets the source's.
    files.copy("M:\\from.old", "M:\\new.dat");
    struct stat st {};
    ::stat((d.m / "new.dat").c_str(), &st);
    // from.old was last set to 0640, and the new file takes exactly that.
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

// A write that fails part-way (here: the file-size limit of a child process,
// which holds even for root) leaves the old target and no temporary file.
TEST(TextFiles, FailedWriteOrCopyLeavesTheOldTarget) {
    Drives d;
    // 1 MiB, far past the 64 KiB limit set in the child.
    std::string big(1 << 20, 'x');
    vtest::writeBytes(d.m / "Big.dat", big);
    vtest::writeBytes(d.m / "Target.dat", "old target\r\n");
    auto before = vtest::listDir(d.m.path());
    int rc = vtest::runChild([&] {
        // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        FileChannels files(d.map);
        int fails = 0;
        auto out = files.openOutput("M:\\target.dat");
        out->write(big);
        // The write itself is not checked; its failure is expected from close, which commits it.
        // Each of the three operations must fail, so the child returns 3.
        if (vtest::failureOf([&] { out->close(); }) != 0) ++fails;
        if (vtest::failureOf([&] { files.copy("M:\\big.dat", "M:\\TARGET.DAT"); }) != 0) ++fails;
        // Copying to a new name must fail as well, and leave no partial NewCopy.dat behind.
        if (vtest::failureOf([&] { files.copy("M:\\big.dat", "M:\\NewCopy.dat"); }) != 0) ++fails;
        return fails;
    });
    EXPECT_EQ(3, rc);
    EXPECT_EQ("old target\r\n", vtest::readBytes(d.m / "Target.dat"));
    // The listing matches the one taken before: no temporary file and no new copy remain.
    EXPECT_EQ(before, vtest::listDir(d.m.path()));
}

TEST(TextFiles, DeleteAndExists) {
    Drives d;
    FileChannels files(d.map);
    vtest::writeBytes(d.m / "Gone.Dat", "x");
    // exists matches without regard to case.
    EXPECT_TRUE(files.exists("M:\\GONE.DAT"));
    files.remove("M:\\gone.dat");
    EXPECT_FALSE(files.exists("M:\\gone.dat"));
    try {
        // Removing a file already gone fails with 53 naming the program path.
        files.remove("M:\\gone.dat");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(53, f.number());
        EXPECT_EQ("M:\\gone.dat", f.file());
    }
    // A copy from a missing file creates nothing at the target.
    EXPECT_FAILURE(53, files.copy("M:\\gone.dat", "M:\\other.dat"));
    EXPECT_FALSE(files.exists("M:\\other.dat"));
    fs::create_directory(d.m / "Dir");
    EXPECT_FALSE(files.exists("M:\\dir"));  // a directory is not a file
}

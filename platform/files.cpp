#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "platform/codepage.h"
#include "platform/failure.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
// A new file beside `target` for its next content, opened for writing. The
// name carries the process id, so that processes forked from one parent
// (whose random state is the same) do not pick the same names.
int openTemp(const fs::path& target, fs::path& tmp, const std::string& shown, mode_t mode) {
    static std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0;; ++attempt) {
        char buf[48];
        std::snprintf(buf, sizeof buf, ".%ld-%016llx.tmp", static_cast<long>(::getpid()),
                      static_cast<unsigned long long>(rng()));
        tmp = target.parent_path() / ("." + target.filename().string() + buf);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt == 8) {
            if (fd < 0) throw fromErrno(errno, shown);
            return fd;
        }
    }
}

void writeAll(int fd, std::string_view bytes, const std::string& shown) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw fromErrno(errno, shown);
        }
        off += static_cast<size_t>(w);
    }
}

// A replacement keeps the permissions of the file it replaces rather than
// taking the defaults.
void keepMode(int fd, const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
}

std::string readHostFile(const fs::path& p, const std::string& shown) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fromErrno(errno, shown);
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw fromErrno(e, shown);
        }
        if (r == 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    return out;
}
}  // namespace

void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void syncFile(const fs::path& p, const std::string& shown) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fromErrno(errno, shown);
    int rc = ::fsync(fd);
    int e = errno;
    ::close(fd);
    if (rc != 0) throw fromErrno(e, shown);
}

namespace {
// Renames the flushed file `tmp` to `target` as installFile does.
bool putInPlace(const fs::path& tmp, const fs::path& target, const std::string& shown, Install how) {
    if (how == Install::Replace) {
        if (::rename(tmp.c_str(), target.c_str()) != 0) throw fromErrno(errno, shown);
    } else if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        int e = errno;
        if (e == EEXIST) return false;
        if (e != EINVAL && e != ENOSYS) throw fromErrno(e, shown);
        // A file system without the no-replace rename: a link fails the same
        // way; one without links either is left to a look and a rename.
        if (::link(tmp.c_str(), target.c_str()) == 0) {
            ::unlink(tmp.c_str());
        } else {
            e = errno;
            std::error_code ec;
            if (e == EEXIST || fs::exists(target, ec)) return false;
            if (::rename(tmp.c_str(), target.c_str()) != 0) throw fromErrno(errno, shown);
        }
    }
    syncDirectory(target.parent_path());
    return true;
}
}  // namespace

bool installFile(const fs::path& tmp, const fs::path& target, const std::string& shown, Install how) {
    syncFile(tmp, shown);
    return putInPlace(tmp, target, shown, how);
}

namespace {
// Writes `target`'s next content through `fill`, into a new file beside it
// made with permissions `mode`, flushes it and puts it in place; on a
// failure the new file is removed and `target` stays as it was.
template <class Fill>
void replaceFile(const fs::path& target, mode_t mode, const std::string& shown, Fill&& fill) {
    fs::path tmp;
    int fd = openTemp(target, tmp, shown, mode);
    try {
        fill(fd);
        if (::fsync(fd) != 0) throw fromErrno(errno, shown);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    ::close(fd);
    try {
        putInPlace(tmp, target, shown, Install::Replace);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
}
}  // namespace

void atomicWriteFile(const fs::path& target, std::string_view bytes, const std::string& shown) {
    replaceFile(target, 0666, shown, [&](int fd) {
        keepMode(fd, target);
        writeAll(fd, bytes, shown);
    });
}

void atomicCopyFromDescriptor(int from, const fs::path& to, unsigned mode, const std::string& shownFrom,
                              const std::string& shownTo) {
    // Made private, opened up to `mode` below, never wider first.
    replaceFile(to, 0600, shownTo, [&](int out) {
        if (::fchmod(out, mode & 07777) != 0) throw fromErrno(errno, shownTo);
        std::vector<char> buf(1 << 16);
        for (off_t at = 0;;) {
            ssize_t r = ::pread(from, buf.data(), buf.size(), at);
            if (r < 0) {
                if (errno == EINTR) continue;
                throw fromErrno(errno, shownFrom);
            }
            if (r == 0) break;
            writeAll(out, std::string_view(buf.data(), static_cast<size_t>(r)), shownTo);
            at += r;
        }
    });
}

void atomicCopyFile(const fs::path& from, const fs::path& to, const std::string& shownFrom, const std::string& shownTo) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) throw fileNotFound(shownFrom);
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw fromErrno(errno, shownFrom);
    // The copy is readable by no one the source or the file it replaces
    // keeps out: a private file copied over a shared one stays private.
    struct stat src {}, dst {};
    unsigned mode = ::fstat(in, &src) == 0 ? src.st_mode & 07777 : 0600;
    if (::stat(to.c_str(), &dst) == 0) mode &= dst.st_mode & 07777;
    try {
        atomicCopyFromDescriptor(in, to, mode, shownFrom, shownTo);
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
}

fs::path inUseLockPath(const fs::path& file) {
    // A database reached through a link is locked where it lies, so that
    // users of either name exclude each other.
    std::error_code ec;
    fs::path real = fs::is_symlink(file, ec) ? fs::weakly_canonical(file, ec) : file;
    if (ec || real.empty()) real = file;
    return real.parent_path() / ("." + real.filename().string() + ".lock");
}

namespace {
// Holds the in-use lock of a file exclusively for the life of the object, so
// that no database user opens the file while it is replaced or deleted.
class ExclusiveUse {
public:
    ExclusiveUse(const fs::path& file, const std::string& shown) {
        fs::path lock = inUseLockPath(file);
        fd_ = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return;  // never opened by the engine
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        int rc;
        while ((rc = ::fcntl(fd_, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {}
        if (rc != 0) {
            ::close(fd_);
            throw permissionDenied(shown);
        }
    }
    ~ExclusiveUse() {
        if (fd_ >= 0) ::close(fd_);
    }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    int fd_ = -1;
};
}  // namespace

// ---- TextInput

void TextInput::requireOpen() const {
    if (!open_) throw badFileNameOrNumber(shown_);
}

bool TextInput::atEnd() const { return pos_ >= text_.size(); }

void TextInput::close() { open_ = false; }

std::string TextInput::readLine() {
    requireOpen();
    if (atEnd()) throw inputPastEnd(shown_);
    size_t e = text_.find_first_of("\r\n", pos_);
    std::string line = text_.substr(pos_, e == std::string::npos ? std::string::npos : e - pos_);
    if (e == std::string::npos) pos_ = text_.size();
    else {
        pos_ = e + 1;
        if (text_[e] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    return line;
}

std::string TextInput::readField() {
    requireOpen();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (pos_ < text_.size() && blank(text_[pos_])) ++pos_;
    if (atEnd()) throw inputPastEnd(shown_);
    std::string field;
    if (text_[pos_] == '"') {
        size_t close = text_.find('"', pos_ + 1);
        if (close == std::string::npos) {
            field = text_.substr(pos_ + 1);
            pos_ = text_.size();
            return field;
        }
        field = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        // Whatever follows up to the delimiter is skipped.
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    } else {
        size_t e = text_.find_first_of(",\r\n", pos_);
        field = text_.substr(pos_, e == std::string::npos ? std::string::npos : e - pos_);
        pos_ = e == std::string::npos ? text_.size() : e;
        while (!field.empty() && blank(field.back())) field.pop_back();
    }
    if (pos_ < text_.size()) {
        char d = text_[pos_++];
        if (d == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    return field;
}

// ---- TextOutput

void TextOutput::writeLine(std::string_view line) {
    if (!open_) throw badFileNameOrNumber(shown_);
    buffer_.append(line);
    buffer_ += "\r\n";
}

void TextOutput::write(std::string_view text) {
    if (!open_) throw badFileNameOrNumber(shown_);
    buffer_.append(text);
}

void TextOutput::close() {
    if (!open_) return;
    open_ = false;
    atomicWriteFile(host_, utf8ToCp1252(buffer_), shown_);
    buffer_.clear();
}

void TextOutput::discard() {
    open_ = false;
    buffer_.clear();
}

TextOutput::~TextOutput() {
    // A file still open when dropped is written, as the platform closed files
    // at the end; a failure then cannot be reported and leaves the old file.
    // Dropped while a failure unwinds the routine that wrote it, the content is
    // unfinished: the old file stays instead.
    if (std::uncaught_exceptions() > 0) {
        discard();
        return;
    }
    try {
        close();
    } catch (...) {
    }
}

// ---- FileChannels

void FileChannels::prune() {
    std::erase_if(inputs_, [](const auto& w) { auto p = w.lock(); return !p || !p->isOpen(); });
    std::erase_if(outputs_, [](const auto& w) { auto p = w.lock(); return !p || !p->isOpen(); });
}

std::shared_ptr<TextInput> FileChannels::openInput(std::string_view programPath) {
    ProgramPath pp = DriveMap::parse(programPath);
    std::string shown = pp.text();
    fs::path host = drives_.resolve(pp);
    std::error_code ec;
    if (!fs::exists(host, ec)) throw fileNotFound(shown);
    if (fs::is_directory(host, ec)) throw fileAccessError(shown);
    auto in = std::shared_ptr<TextInput>(new TextInput(shown, cp1252ToUtf8(readHostFile(host, shown))));
    prune();
    inputs_.push_back(in);
    return in;
}

std::shared_ptr<TextOutput> FileChannels::openOutput(std::string_view programPath) {
    ProgramPath pp = DriveMap::parse(programPath);
    std::string shown = pp.text();
    fs::path host = drives_.resolve(pp);
    std::error_code ec;
    if (fs::is_directory(host, ec)) throw fileAccessError(shown);
    if (::access(host.parent_path().c_str(), W_OK) != 0) throw fromErrno(errno, shown);
    auto out = std::shared_ptr<TextOutput>(new TextOutput(shown, host));
    prune();
    outputs_.push_back(out);
    return out;
}

void FileChannels::closeAll() {
    for (auto& w : inputs_)
        if (auto p = w.lock()) p->close();
    std::vector<std::weak_ptr<TextOutput>> outs;
    outs.swap(outputs_);
    inputs_.clear();
    Failure* first = nullptr;
    std::unique_ptr<Failure> keep;
    for (auto& w : outs) {
        if (auto p = w.lock()) {
            try {
                p->close();
            } catch (const Failure& f) {
                if (!first) { keep = std::make_unique<Failure>(f); first = keep.get(); }
            }
        }
    }
    if (first) throw *first;
}

size_t FileChannels::openCount() const {
    size_t n = 0;
    for (auto& w : inputs_)
        if (auto p = w.lock(); p && p->isOpen()) ++n;
    for (auto& w : outputs_)
        if (auto p = w.lock(); p && p->isOpen()) ++n;
    return n;
}

bool FileChannels::exists(std::string_view programPath) const {
    if (!drives_.exists(programPath)) return false;
    std::error_code ec;
    return fs::is_regular_file(drives_.resolve(programPath), ec);
}

void FileChannels::remove(std::string_view programPath) {
    ProgramPath pp = DriveMap::parse(programPath);
    fs::path host = drives_.resolve(pp);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(host, ec))) throw fileNotFound(pp.text());
    ExclusiveUse use(host, pp.text());
    if (::unlink(host.c_str()) != 0) throw fromErrno(errno, pp.text());
}

void FileChannels::copy(std::string_view from, std::string_view to) {
    ProgramPath a = DriveMap::parse(from), b = DriveMap::parse(to);
    fs::path src = drives_.resolve(a), dst = drives_.resolve(b);
    std::error_code ec;
    if (!fs::is_regular_file(src, ec)) throw fileNotFound(a.text());
    ExclusiveUse use(dst, b.text());
    // A database in use is not copied either: the copy would not be
    // consistent, and closing the descriptor read from would drop this
    // process's library locks on the file.
    std::optional<ExclusiveUse> source;
    if (!fs::equivalent(src, dst, ec)) source.emplace(src, a.text());
    atomicCopyFile(src, dst, a.text(), b.text());
}

void setLastWritten(const std::filesystem::path& p, const Date& when, const std::string& shown) {
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    tm.tm_isdst = -1;  // as the local rules have it on that day
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) throw Failure(5, "Invalid procedure call or argument", shown);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) throw fromErrno(errno, shown);
}

}  // namespace platform

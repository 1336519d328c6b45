/*
 * Builds Failure, an exception whose what() reads "Error N: description (file)". Factory functions
 * give the platform's common file and value failures, and fromErrno maps a host errno onto them.
 * Callers can then report a host error in the platform's numbering and wording.
 */
#include "platform/failure.h"

#include <cerrno>

namespace platform {

static std::string composeWhat(int number, const std::string& description, const std::string& file) {
    std::string w = "Error " + std::to_string(number) + ": " + description;
    // The file is added only when it is given and not already named in the description, as in
    // "Error 53: File not found (DATA.DB)".
    if (!file.empty() && description.find(file) == std::string::npos) w += " (" + file + ")";
    return w;
}

Failure::Failure(int number, std::string description, std::string file)
    : std::runtime_error(composeWhat(number, description, file)),
      number_(number),
      description_(std::move(description)),
      file_(std::move(file)) {}

Failure fileNotFound(const std::string& f) { return Failure(53, "File not found", f); }
Failure pathNotFound(const std::string& f) { return Failure(76, "Path not found", f); }
Failure permissionDenied(const std::string& f) { return Failure(70, "Permission denied", f); }
Failure badFileName(const std::string& f) { return Failure(64, "Bad file name", f); }
Failure inputPastEnd(const std::string& f) { return Failure(62, "Input past end of file", f); }
Failure fileAccessError(const std::string& f) { return Failure(75, "Path/File access error", f); }
Failure badFileNameOrNumber(const std::string& f) { return Failure(52, "Bad file name or number", f); }
Failure typeMismatch() { return Failure(13, "Type mismatch"); }
Failure invalidUseOfNull() { return Failure(94, "Invalid use of Null"); }
Failure overflowError() { return Failure(6, "Overflow"); }

// Any errno not listed becomes 75, Path/File access error. A read-only file system counts as
// permission denied.
Failure fromErrno(int err, const std::string& f) {
    switch (err) {
        case ENOENT: return fileNotFound(f);
        case ENOTDIR: return pathNotFound(f);
        case EACCES:
        case EPERM:
        case EROFS: return permissionDenied(f);
        // Disk full has no factory of its own, so it is built here with number 61.
        case ENOSPC: return Failure(61, "Disk full", f);
        case ENAMETOOLONG: return badFileName(f);
        default: return fileAccessError(f);
    }
}

}  // namespace platform

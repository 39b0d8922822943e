/*
 * Reads a whole regular file into a string, up to a byte limit, and turns failed system calls and
 * refused files into a LoadError naming the path. The file is opened first and then examined
 * through its descriptor, so the kind and size checked belong to the same file that is read.
 */
#include "platform/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/LoadError.h"

namespace aloft {

namespace {

// An empty result means a regular file; ReadRegularFile refuses anything else.
std::string KindOf(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string Refusal(const std::string& kind) {
    return kind == "a directory" ? "is a directory, not a file"
                                 : "is not a regular file (" + kind + ")";
}

}  // namespace

std::string NonRegularKind(const std::string& path) {
    struct stat st;
    // A path that cannot be examined gives the same empty answer as a regular file, so empty does
    // not prove that the file exists.
    if (::stat(path.c_str(), &st) != 0) return "";
    return KindOf(st.st_mode);
}

std::string ReadRegularFile(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        throw LoadError(path, "",
                        err == ENOENT || err == ENOTDIR
                            ? std::string("cannot open the file (missing)")
                            : "cannot open the file: " + std::string(std::strerror(err)));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved before close and the message building, which may change errno.
        const int err = errno;
        ::close(fd);
        throw LoadError(path, "", "cannot read the file: " + std::string(std::strerror(err)));
    }
    const std::string kind = KindOf(st.st_mode);
    if (!kind.empty()) {
        ::close(fd);
        throw LoadError(path, "", Refusal(kind));
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        throw LoadError(path, "",
                        "the file is " + std::to_string(st.st_size) + " bytes, more than the " +
                            std::to_string(maxBytes / kMiB) + " MiB a file of this kind may be");
    }
    std::string text;
    // Only a hint: the loop reads to the end whatever size was reported.
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        // May return fewer bytes than asked for; only 0 means the end.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw LoadError(path, "", "cannot read the file: " + std::string(std::strerror(err)));
        }
        text.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read must not get past the limit either.
        if (text.size() > maxBytes) {
            ::close(fd);
            throw LoadError(path, "",
                            "the file is larger than the " + std::to_string(maxBytes / kMiB) +
                                " MiB a file of this kind may be");
        }
    }
    ::close(fd);
    return text;
}

}  // namespace aloft

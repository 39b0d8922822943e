#pragma once

#include <cstddef>
#include <string>

namespace aloft {

// Every reader's way in: the whole of a regular file, or a LoadError naming the file and why
// not ("is a directory", "is not a regular file (a FIFO)", "is larger than 64 MiB"). A FIFO or
// device is refused without blocking in open() or reading from it.
std::string ReadRegularFile(const std::string& path, size_t maxBytes);

// What `path` is when it exists and is no regular file ("a directory", "a FIFO", "a device"...),
// or "" for a regular file, a symlink to one, or nothing at all.
std::string NonRegularKind(const std::string& path);

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kMaxJsonFileBytes = 64 * kMiB;

}  // namespace aloft

/*
 * Reads and writes whole files through POSIX descriptors and turns errno values into typed errors.
 * ReadAll and WriteAll first check the path, then keep the descriptor in an Fd, so a throw on the
 * way still closes it.
 */
#include "boot/data/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "boot/data/data_errors.h"

namespace boot::file {
namespace {

void CheckPath(const std::string& path) {
  if (path.empty()) throw engine::ArgumentError("Empty path name is not legal.", "path");
  if (path.find('\0') != std::string::npos) throw engine::ArgumentError("Illegal characters in path.", "path");
}

// Takes the error number by value because the stat call below can overwrite errno.
[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      // A missing file in an existing folder, or a missing folder on the way.
      const auto slash = path.find_last_of('/');
      // For "/a/b.txt" the folder tested is "/a". A path with no slash, or with its last slash at
      // position 0, has no folder to test and counts as a missing file.
      struct stat st{};
      if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &st) != 0)
        throw DirectoryNotFoundError("Could not find a part of the path '" + path + "'.");
      throw FileNotFoundError("Could not find file '" + path + "'.");
    }
    case ENOTDIR:
      throw DirectoryNotFoundError("Could not find a part of the path '" + path + "'.");
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      throw UnauthorizedAccessError("Access to the path '" + path + "' is denied.");
    default:
      throw engine::IOError(std::string(std::strerror(err)) + " : '" + path + "'");
  }
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool Exists(const std::string& path) {
  // c_str() ends at the first NUL, so without this test a longer string would be looked up by its
  // front part.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  CheckPath(path);
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) ThrowErrno(errno, path);
  struct stat st{};
  if (::fstat(f.fd, &st) != 0) ThrowErrno(errno, path);
  // Opening a folder read-only succeeds, so it has to be turned away here.
  if (S_ISDIR(st.st_mode)) ThrowErrno(EISDIR, path);
  std::vector<std::uint8_t> out;
  // The size is only a hint for the allocation; the loop reads until read returns 0, whatever the
  // size says.
  if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

void WriteAll(const std::string& path, std::span<const std::uint8_t> data) {
  CheckPath(path);
  Fd f;
  f.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (f.fd < 0) ThrowErrno(errno, path);
  size_t done = 0;
  // write may take fewer bytes than asked: with 10 of 25 taken, the next turn offers the other 15.
  // Empty data skips the loop and leaves an empty file.
  while (done < data.size()) {
    const ssize_t n = ::write(f.fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    done += static_cast<size_t>(n);
  }
  const int fd = f.fd;
  // Cleared before the close so that the destructor does not close the same number twice. The
  // explicit close is there to report its error, which the destructor drops.
  f.fd = -1;
  if (::close(fd) != 0) ThrowErrno(errno, path);
}

}  // namespace boot::file

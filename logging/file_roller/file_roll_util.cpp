#include "logging/file_roller/file_roll_util.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logging/util/clock.h"

namespace VK::FileRoller {

RollClock DefaultRollClock() { return [] { return tarnlog::LocalNow(); }; }

FileNameAndExt FileRollUtil::GetFileNameAndExt(const std::string& name) {
  FileNameAndExt out;
  auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    out.name = name;
    return out;
  }
  out.found = true;
  out.name = name.substr(0, dot);
  out.ext = name.substr(dot + 1);
  return out;
}

bool FileRollUtil::RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // The file system cannot refuse to replace: look first (the single writer owns the folder).
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace VK::FileRoller

#include "logging/file_roller/file_rollers.h"

#include <charconv>
#include <tuple>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

#include "logging/file_roller/file_roll_util.h"

namespace VK::FileRoller {

std::vector<std::string> ListFileNames(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) out.push_back(it->path().filename().string());
  }
  return out;
}

void EnsureDirectory(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec && !std::filesystem::is_directory(dir)) {
    throw engine::IOError("cannot create folder " + dir + ": " + ec.message());
  }
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

namespace {

int32_t DigitsOrZero(const tarnlog::Regex::Group& g) {
  if (!g.matched || g.text.empty()) return 0;
  int32_t v = 0;
  auto [end, ec] = std::from_chars(g.text.data(), g.text.data() + g.text.size(), v);
  if (ec != std::errc() || end != g.text.data() + g.text.size()) return 0;
  return v;
}

const tarnlog::Regex::Group& GroupAt(const std::vector<tarnlog::Regex::Group>& m, size_t i) {
  static const tarnlog::Regex::Group none;
  return i < m.size() ? m[i] : none;
}

}  // namespace

// ---------------------------------------------------------------- indexed

IndexedFileRoller::IndexedFileRoller(const std::string& dir_, const std::string& fileName, bool keepExt,
                                     int maxBackups)
    : _keepExt(keepExt), _dir(dir_), _fileName(fileName) {
  maxNumOfBackups = maxBackups;
  dir = dir_;
  auto parts = FileRollUtil::GetFileNameAndExt(fileName);
  std::string pattern;
  if (keepExt && parts.found) {
    pattern = "^(" + tarnlog::Regex::Escape(parts.name) + ")(\\.([0-9]+))?\\.(" + tarnlog::Regex::Escape(parts.ext) + ")$";
  } else {
    pattern = "^(" + tarnlog::Regex::Escape(fileName) + ")(\\.([0-9]+))?$";
  }
  fileNamePattern = std::make_unique<tarnlog::Regex>(pattern);
}

std::string IndexedFileRoller::BackupPath(int32_t index) const {
  auto parts = FileRollUtil::GetFileNameAndExt(_fileName);
  std::string name;
  if (_keepExt && parts.found) {
    name = parts.name + "." + std::to_string(index) + "." + parts.ext;
  } else {
    name = _fileName + "." + std::to_string(index);
  }
  return JoinPath(_dir, name);
}

int IndexedFileRoller::CompareFile(const IndexedFileInfo& a, const IndexedFileInfo& b) const {
  return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
}

std::string IndexedFileRoller::ResolveRollName(const IndexedFileInfo& info) const {
  if (info.index == INT32_MAX) return {};
  return BackupPath(info.index + 1);
}

IndexedFileInfo IndexedFileRoller::ExtractFileInfo(const std::vector<tarnlog::Regex::Group>& match,
                                                   const std::string&) const {
  return {DigitsOrZero(GroupAt(match, 3))};
}

// ---------------------------------------------------------------- dated

DatedFileRoller::DatedFileRoller(const std::string& dir_, const std::string& fileName_, bool keepExt_,
                                 int maxBackups, const engine::DateTime& rollDate_)
    : fileName(fileName_), keepExt(keepExt_), rollDate(rollDate_.Date()) {
  maxNumOfBackups = maxBackups;
  dir = dir_;
  auto parts = FileRollUtil::GetFileNameAndExt(fileName);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
  std::string pattern = "^";
  if (keepExt && parts.found) {
    pattern += tarnlog::Regex::Escape(parts.name);
    pattern += "(\\.([0-9]+))?(\\.([0-9]+))?\\.";
    pattern += tarnlog::Regex::Escape(parts.ext);
    pattern += "$";
  } else {
    pattern += tarnlog::Regex::Escape(fileName);
    pattern += "(\\.([0-9]+))?(\\.([0-9]+))?$";
  }
  fileNamePattern = std::make_unique<tarnlog::Regex>(pattern);
}

std::string DatedFileRoller::BackupPath(const engine::DateTime& date, int32_t index) const {
  auto parts = FileRollUtil::GetFileNameAndExt(fileName);
  const std::string day = engine::FormatDateTime(date, "yyyyMMdd");
  std::string name;
  if (keepExt && parts.found) {
    name = index == 0 ? parts.name + "." + day + "." + parts.ext
                      : parts.name + "." + day + "." + std::to_string(index) + "." + parts.ext;
  } else {
    name = index == 0 ? fileName + "." + day : fileName + "." + day + "." + std::to_string(index);
  }
  return JoinPath(dir, name);
}

int DatedFileRoller::CompareFile(const DatedFileInfo& a, const DatedFileInfo& b) const {
  if (a.hasDate != b.hasDate) return a.hasDate ? 1 : -1;
  if (a.hasDate) {
    // By calendar fields: a backup's date may be the zero date (digits that read as no date).
    auto ta = std::tie(a.date.year, a.date.month, a.date.day);
    auto tb = std::tie(b.date.year, b.date.month, b.date.day);
    if (ta != tb) return ta > tb ? -1 : 1;  // later dates first
  }
  return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
}

std::string DatedFileRoller::ResolveRollName(const DatedFileInfo& info) const {
  if (!info.hasDate) return BackupPath(rollDate, info.index > 0 ? info.index : 0);
  if (info.date.SameDate(rollDate)) {
    if (info.index == INT32_MAX) return {};
    return BackupPath(info.date, info.index + 1);
  }
  return {};  // backups of other days keep their names
}

DatedFileInfo DatedFileRoller::Bump(const DatedFileInfo& info) const {
  DatedFileInfo next = info;
  if (!next.hasDate) {
    // the live file's target was taken: go to that day's next index
    next.hasDate = true;
    next.date = rollDate;
    next.index = info.index;
    return next;
  }
  next.index = info.index + 1;
  return next;
}

DatedFileInfo DatedFileRoller::ExtractFileInfo(const std::vector<tarnlog::Regex::Group>& match,
                                               const std::string& name) const {
  DatedFileInfo info;
  const auto& date_group = GroupAt(match, 2);
  info.hasDate = date_group.matched;
  if (info.hasDate) {
    if (auto d = engine::ParseExactDateTime(date_group.text, "yyyyMMdd")) info.date = *d;
  }
  info.index = DigitsOrZero(GroupAt(match, 4));
  info.fileName = name;
  return info;
}

}  // namespace VK::FileRoller

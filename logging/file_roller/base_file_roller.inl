// Template bodies of BaseFileRoller.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "logging/file_roller/file_roll_util.h"
#include "platform/engine/base/errors.h"

namespace VK::FileRoller {

template <class Info>
std::vector<typename BaseFileRoller<Info>::FileMatchResult> BaseFileRoller<Info>::ListFiles() const {
  std::vector<FileMatchResult> out;
  std::vector<tarnlog::Regex::Group> groups;
  for (const auto& name : ListFileNames(dir)) {
    if (!fileNamePattern->Search(name, groups)) continue;
    out.push_back({JoinPath(dir, name), ExtractFileInfo(groups, name)});
  }
  return out;
}

template <class Info>
void BaseFileRoller<Info>::EnsureDir() const {
  EnsureDirectory(dir);
}

template <class Info>
void BaseFileRoller<Info>::Roll() {
  EnsureDir();
  auto files = ListFiles();
  std::stable_sort(files.begin(), files.end(), [this](const FileMatchResult& a, const FileMatchResult& b) {
    return CompareFile(a.fileInfo, b.fileInfo) < 0;
  });
  while (static_cast<int>(files.size()) > maxNumOfBackups) {
    if (std::remove(files.back().path.c_str()) != 0 && errno != ENOENT) {
      throw engine::IOError("cannot delete " + files.back().path + ": " + std::strerror(errno));
    }
    files.pop_back();
  }
  if (files.empty()) return;
  // The chain: each file moves to its roll name; when another listed file holds
  // that name it moves on in turn. The chain ends on a name nobody holds: a name
  // taken by a file we did not list is skipped by bumping the index.
  std::map<std::string, size_t> by_path;
  for (size_t i = 0; i < files.size(); ++i) by_path[files[i].path] = i;
  std::vector<bool> used(files.size(), false);
  std::vector<std::string> chain{files[0].path};
  used[0] = true;
  Info info = files[0].fileInfo;
  for (int guard = 0;; ++guard) {
    std::string name = ResolveRollName(info);
    if (name.empty() || guard > 10000) return;  // nowhere to go: nothing moves
    auto it = by_path.find(name);
    if (it != by_path.end() && !used[it->second]) {
      used[it->second] = true;
      chain.push_back(name);
      info = files[it->second].fileInfo;
      continue;
    }
    if (it != by_path.end() || PathExists(name)) {
      info = Bump(info);
      continue;
    }
    chain.push_back(name);
    break;
  }
  for (size_t k = chain.size() - 1; k-- > 0;) {
    if (!FileRollUtil::RenameNoReplace(chain[k], chain[k + 1])) {
      throw engine::IOError("cannot rename " + chain[k] + " to " + chain[k + 1] + ": " + std::strerror(errno));
    }
  }
}

}  // namespace VK::FileRoller

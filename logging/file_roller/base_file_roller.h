#pragma once
// One roll of a log file's backups: list the matching files of the folder,
// delete the surplus, and shift the rest along a rename chain that ends on a
// free name. Made afresh for every roll.

#include <memory>
#include <string>
#include <vector>

#include "logging/util/regex.h"

namespace VK::FileRoller {

template <class Info>
class BaseFileRoller {
 public:
  struct FileMatchResult {
    std::string path;
    Info fileInfo;
  };

  virtual ~BaseFileRoller() = default;

  // Runs the roll; throws engine::IOError when a delete or rename fails.
  void Roll();
  std::vector<FileMatchResult> ListFiles() const;
  void EnsureDir() const;

  int maxNumOfBackups = 1;
  std::string dir;
  std::unique_ptr<tarnlog::Regex> fileNamePattern;  // anchored, matched against whole file names

 protected:
  virtual int CompareFile(const Info& a, const Info& b) const = 0;
  // The name the file rolls to (full path), or empty when it keeps its name.
  virtual std::string ResolveRollName(const Info& info) const = 0;
  virtual Info ExtractFileInfo(const std::vector<tarnlog::Regex::Group>& match, const std::string& fileName) const = 0;
  // The same entry one index further (to step over a name that is taken).
  virtual Info Bump(const Info& info) const = 0;
};

// Non-template pieces.
std::vector<std::string> ListFileNames(const std::string& dir);
void EnsureDirectory(const std::string& dir);
std::string JoinPath(const std::string& dir, const std::string& name);
bool PathExists(const std::string& path);

}  // namespace VK::FileRoller

#include "logging/file_roller/base_file_roller.inl"

#pragma once
// The two rollers: numbered backups (app.1.log, app.2.log, ...) and dated
// backups (app.20240105.log, app.20240105.1.log, ...). Their search patterns
// escape the whole base name and are anchored, so only this file's own backups
// ever match ("webapp.log" and "app.log.gz" are left alone).

#include <string>

#include "logging/file_roller/base_file_roller.h"
#include "platform/engine/base/custom_format.h"

namespace VK::FileRoller {

struct IndexedFileInfo {
  int32_t index = 0;
};

class IndexedFileRoller : public BaseFileRoller<IndexedFileInfo> {
 public:
  IndexedFileRoller(const std::string& dir, const std::string& fileName, bool keepExt, int maxBackups);
  // The backup name for an index, in the folder.
  std::string BackupPath(int32_t index) const;

 protected:
  int CompareFile(const IndexedFileInfo& a, const IndexedFileInfo& b) const override;
  std::string ResolveRollName(const IndexedFileInfo& info) const override;
  IndexedFileInfo ExtractFileInfo(const std::vector<tarnlog::Regex::Group>& match,
                                  const std::string& fileName) const override;
  IndexedFileInfo Bump(const IndexedFileInfo& info) const override { return {info.index + 1}; }

 private:
  bool _keepExt;
  std::string _dir;
  std::string _fileName;
};

struct DatedFileInfo {
  engine::DateTime date;  // midnight; year 1 when the digits are no date
  int32_t index = 0;
  bool hasDate = false;
  std::string fileName;
};

class DatedFileRoller : public BaseFileRoller<DatedFileInfo> {
 public:
  // rollDate: the day of the live file being rolled; backups of that day shift along.
  DatedFileRoller(const std::string& dir, const std::string& fileName, bool keepExt, int maxBackups,
                  const engine::DateTime& rollDate);
  std::string BackupPath(const engine::DateTime& date, int32_t index) const;

 protected:
  int CompareFile(const DatedFileInfo& a, const DatedFileInfo& b) const override;
  std::string ResolveRollName(const DatedFileInfo& info) const override;
  DatedFileInfo ExtractFileInfo(const std::vector<tarnlog::Regex::Group>& match,
                                const std::string& fileName) const override;
  DatedFileInfo Bump(const DatedFileInfo& info) const override;

 private:
  std::string fileName;
  bool keepExt;
  engine::DateTime rollDate;
};

}  // namespace VK::FileRoller

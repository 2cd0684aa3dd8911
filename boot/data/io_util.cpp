/*
 * Reads and writes text and bytes over the whole-file calls of boot::file, whose errors pass
 * through to the caller.
 */
#include "boot/data/io_util.h"

#include "boot/data/file_io.h"
#include "boot/data/text_encoding.h"

bool IOUtil::Exist(const std::string& path) { return boot::file::Exists(path); }

void IOUtil::WriteFile(const std::string& path, const std::string& contents) {
  std::vector<std::uint8_t> data;
  // Room for the three bytes of the mark, which ReadFile drops again when it detects the encoding.
  data.reserve(contents.size() + 3);
  data.insert(data.end(), {0xEF, 0xBB, 0xBF});
  data.insert(data.end(), contents.begin(), contents.end());
  boot::file::WriteAll(path, data);
}

std::string IOUtil::ReadFile(const std::string& path) {
  return boot::text::DecodeDetectingBom(boot::file::ReadAll(path));
}

std::vector<std::uint8_t> IOUtil::ReadBytes(const std::string& path) { return boot::file::ReadAll(path); }

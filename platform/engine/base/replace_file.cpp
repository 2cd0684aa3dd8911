/*
 * Writes the bytes to a sibling file, checks the stream, then renames it over the target.
 */
#include "platform/engine/base/replace_file.h"

#include <fstream>
#include <system_error>

namespace engine {

bool ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  fs::path tmp = target;
  tmp += ".tmp";
  bool ok;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Read after the flush, so errors in buffered writes count too.
    ok = static_cast<bool>(out);
  }
  if (ok) fs::rename(tmp, target, ec);
  // A failed write leaves ec clear, hence the fixed text.
  if (!ok || ec) {
    why = ec ? ec.message() : "the file could not be written";
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return false;
  }
  return true;
}

}  // namespace engine

#pragma once
// Player preferences: string, int and float values by key, kept in
// "PlayerPrefs.json" in the persistent data folder. Save (and destruction)
// writes a temporary file beside it and renames it over the old one, so a
// crash mid-write never leaves half a file. A file that cannot be read as
// preferences is renamed aside ("PlayerPrefs.json.corrupt-<n>"), one warning
// is logged and the store starts empty.
//
// Preferences is the store (the Engine makes one on its persistent folder);
// PlayerPrefs is the static façade over Preferences::Current().

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/engine/base/ordered_map.h"

namespace engine {

class Preferences {
 public:
  static constexpr const char* kFileName = "PlayerPrefs.json";

  // Loads the file in `folder` when there is one. An empty folder keeps the
  // values in memory only.
  explicit Preferences(std::string folder);
  // Saves when anything changed since the last save.
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Getters return the default when the key is missing or holds another kind.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  int32_t GetInt(const std::string& key, int32_t def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  void SetString(const std::string& key, std::string value);
  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file now; false (with an error logged) when it cannot be written.
  // Safe from any thread; saves run one at a time.
  bool Save();

  const std::string& Folder() const { return folder_; }
  std::string FilePath() const;
  // Where a corrupt file was moved at load, or "" when none was.
  const std::string& SetAsidePath() const { return set_aside_path_; }

  static Preferences* Current();
  // A store set by raw pointer is not owned: it must outlive its use as current.
  static void SetCurrent(Preferences* prefs);
  // The engine's way: the façade keeps the store alive through a call from any
  // thread, even while the engine drops it.
  static void SetCurrentShared(std::shared_ptr<Preferences> prefs);

 private:
  using Entry = std::variant<std::string, int32_t, float>;
  void Load();

  std::string folder_;
  std::string set_aside_path_;
  mutable std::mutex mutex_;
  std::mutex save_mutex_;  // one Save at a time: they share the temporary file
  OrderedMap<std::string, Entry> values_;
  bool dirty_ = false;
};

// Static façade over Preferences::Current(). Without a current store the
// getters return their defaults and the setters do nothing.
class PlayerPrefs {
 public:
  static std::string GetString(const std::string& key, const std::string& def = "");
  static int32_t GetInt(const std::string& key, int32_t def = 0);
  static float GetFloat(const std::string& key, float def = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int32_t value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace engine

/*
 * Keeps typed preferences in memory and mirrors them to a JSON file: the constructor loads it,
 * changes mark the store dirty, and Save or the destructor writes it back. PlayerPrefs calls reach
 * the store through CurrentShared. g_current_mutex guards the current pointer, mutex_ the values
 * and the dirty flag, and save_mutex_ the file write. Save takes save_mutex_ before mutex_, and
 * mutex_ is not recursive, so no method may call another that locks it while holding it.
 */
#include "platform/engine/app/player_prefs.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/serialization.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The current store, shared so a façade call from another thread keeps it
// alive while the engine shuts down (a store set by raw pointer is not owned).
std::mutex g_current_mutex;
std::shared_ptr<Preferences> g_current;

// Callers work on the returned copy after the lock is released, so a slow call such as Save does
// not keep other threads from reaching the store.
std::shared_ptr<Preferences> CurrentShared() {
  std::lock_guard lock(g_current_mutex);
  return g_current;
}

// Non-finite floats have no JSON number form; they are stored as {"float": "NaN"}.
nlohmann::ordered_json FloatToJson(float v) {
  // Widened to double so that the number is written with a fraction or exponent: 3.0f becomes 3.0,
  // which Load reads as a float again and not as an int.
  if (std::isfinite(v)) return static_cast<double>(v);
  nlohmann::ordered_json o;
  o["float"] = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  return o;
}

// True only when all bytes were written, synced and the descriptor closed without error. Save
// depends on that before it renames the result over the real file.
bool WriteWholeFile(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    // One call may take fewer bytes than asked: after 4096 of 10000, the next round starts at
    // offset 4096 with 5904 left. On EINTR nothing was written, so the same range is tried again.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  // close comes first in the expression, so the descriptor is released even when fsync failed.
  return ::close(fd) == 0 && synced;
}
}  // namespace

Preferences::Preferences(std::string folder) : folder_(std::move(folder)) { Load(); }

// Leaves the current slot first, so that a store set by raw pointer is not named there after its
// death. The dirty flag is then copied under mutex_ and the lock dropped, because Save locks
// mutex_ itself.
Preferences::~Preferences() {
  {
    std::lock_guard lock(g_current_mutex);
    if (g_current.get() == this) g_current.reset();
  }
  bool dirty;
  {
    std::lock_guard lock(mutex_);
    dirty = dirty_;
  }
  if (dirty) Save();
}

std::string Preferences::FilePath() const {
  if (folder_.empty()) return "";
  return (fs::path(folder_) / kFileName).string();
}

// Collects the entries in a local map and moves it into values_ only when the whole file was
// accepted. The loop stops at the first bad entry, and that one entry rejects the file, so the
// store never starts with part of it.
void Preferences::Load() {
  if (folder_.empty()) return;
  const std::string path = FilePath();
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();

  std::string problem;
  OrderedMap<std::string, Entry> loaded;
  try {
    // The capped parse refuses a file nested past the depth cap; a syntax
    // error is parsed again for the parser's own message (it stops there).
    auto doc = serial::ParseOrderedJson(text);
    if (doc.is_discarded()) doc = nlohmann::ordered_json::parse(text);
    if (!doc.is_object()) {
      problem = "its top level is not an object";
    } else {
      for (auto it = doc.begin(); it != doc.end() && problem.empty(); ++it) {
        const auto& v = it.value();
        if (v.is_string()) {
          loaded.Set(it.key(), v.get<std::string>());
        } else if (v.is_number_integer()) {
          // Read unsigned numbers as such: a huge one must not wrap into range.
          const bool in_range = v.is_number_unsigned() ? v.get<uint64_t>() <= INT32_MAX
                                                       : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
          // 2147483647 is accepted and 2147483648 is not. Read as signed, 18446744073709551615
          // would turn into -1 and pass.
          if (!in_range) problem = "the value of \"" + it.key() + "\" is out of range";
          else loaded.Set(it.key(), static_cast<int32_t>(v.get<int64_t>()));
        } else if (v.is_number_float()) {
          // Beyond the float range the conversion is undefined; such a number was not written by Save.
          const double d = v.get<double>();
          // The negated comparison also fails for NaN. A number such as 1e39 lies above FLT_MAX,
          // about 3.4e38, and rejects the file.
          if (!(std::fabs(d) <= FLT_MAX)) problem = "the value of \"" + it.key() + "\" is out of range";
          else loaded.Set(it.key(), static_cast<float>(d));
        } else if (v.is_object() && v.size() == 1 && v.contains("float") && v["float"].is_string()) {
          const auto s = v["float"].get<std::string>();
          if (s == "NaN") loaded.Set(it.key(), static_cast<float>(NAN));
          else if (s == "Infinity") loaded.Set(it.key(), static_cast<float>(INFINITY));
          else if (s == "-Infinity") loaded.Set(it.key(), static_cast<float>(-INFINITY));
          else problem = "the value of \"" + it.key() + "\" names no float";
        } else {
          problem = "the value of \"" + it.key() + "\" has no preference type";
        }
      }
    }
  } catch (const std::exception& e) {
    problem = e.what();
  }

  if (problem.empty()) {
    std::lock_guard lock(mutex_);
    values_ = std::move(loaded);
    dirty_ = false;
    return;
  }

  // Keep the unreadable file for inspection instead of overwriting it later.
  std::string aside;
  // Takes the first free number, so with .corrupt-1 and .corrupt-2 present the name ends in
  // .corrupt-3. If all 9999 are taken, `aside` stays empty and no move is tried.
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = path + ".corrupt-" + std::to_string(n);
    if (!fs::exists(candidate, ec)) {
      aside = std::move(candidate);
      break;
    }
  }
  bool moved = false;
  if (!aside.empty()) {
    fs::rename(path, aside, ec);
    moved = !ec;
  }
  if (moved) {
    // Set only after the rename succeeded, so a non-empty path names a file that was really moved.
    set_aside_path_ = aside;
    Debug::LogWarning("Player preferences in \"" + path + "\" could not be read (" + problem +
                      "); the file was kept as \"" + aside + "\" and the preferences start empty.");
  } else {
    Debug::LogWarning("Player preferences in \"" + path + "\" could not be read (" + problem +
                      ") nor moved aside; the preferences start empty.");
  }
}

// Kinds are not converted: a key last set by SetInt yields `def` here, just like a missing one.
// The result is copied out while the lock is held.
std::string Preferences::GetString(const std::string& key, const std::string& def) const {
  std::lock_guard lock(mutex_);
  if (auto* v = values_.Find(key))
    if (auto* s = std::get_if<std::string>(v)) return *s;
  return def;
}

int32_t Preferences::GetInt(const std::string& key, int32_t def) const {
  std::lock_guard lock(mutex_);
  if (auto* v = values_.Find(key))
    if (auto* i = std::get_if<int32_t>(v)) return *i;
  return def;
}

float Preferences::GetFloat(const std::string& key, float def) const {
  std::lock_guard lock(mutex_);
  if (auto* v = values_.Find(key))
    if (auto* f = std::get_if<float>(v)) return *f;
  return def;
}

void Preferences::SetString(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  values_.Set(key, std::move(value));
  // Set without comparing old and new values, so storing the same text again still causes a write
  // at destruction.
  dirty_ = true;
}

void Preferences::SetInt(const std::string& key, int32_t value) {
  std::lock_guard lock(mutex_);
  values_.Set(key, value);
  dirty_ = true;
}

void Preferences::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(mutex_);
  values_.Set(key, value);
  dirty_ = true;
}

bool Preferences::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.Contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Deleting a missing key changes nothing and must not cause a write.
  if (values_.Remove(key)) dirty_ = true;
}

void Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  // Tested before Clear, since afterwards an empty map no longer tells whether anything was
  // deleted.
  if (!values_.Empty()) dirty_ = true;
  values_.Clear();
}

// Takes a snapshot of the values as text, writes it to the temporary file and renames that over
// the real one. A memory-only store has nothing to write and reports success.
bool Preferences::Save() {
  if (folder_.empty()) return true;
  bool not_utf8 = false;
  std::string error;
  {
    // One save at a time (they share the temporary file); log lines wait until it is released.
    std::lock_guard save_lock(save_mutex_);
    std::string text;
    {
      // Held only while the text is built, so getters and setters on other threads carry on during
      // the disk write.
      std::lock_guard lock(mutex_);
      nlohmann::ordered_json doc = nlohmann::ordered_json::object();
      for (auto& [key, value] : values_) {
        if (auto* s = std::get_if<std::string>(&value)) doc[key] = *s;
        else if (auto* i = std::get_if<int32_t>(&value)) doc[key] = *i;
        else doc[key] = FloatToJson(std::get<float>(value));
      }
      try {
        // The strict handler throws type_error on invalid UTF-8, which is how the fallback below
        // is chosen.
        text = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
      } catch (const nlohmann::ordered_json::type_error&) {
        // JSON holds UTF-8 only: say so rather than change the values silently.
        text = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        not_utf8 = true;
      }
      text.push_back('\n');
      // Cleared together with the snapshot: a setter that runs during the write sets it again, and
      // its change stays due for the next save. Clearing it after the write would lose that mark.
      dirty_ = false;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string path = FilePath();
    const std::string tmp = path + ".tmp";
    if (!WriteWholeFile(tmp, text)) {
      fs::remove(tmp, ec);
      error = "Could not write the player preferences to \"" + tmp + "\".";
    } else {
      // Until this point the old file is untouched, so a failed write leaves the previous
      // preferences in place.
      fs::rename(tmp, path, ec);
      if (ec) {
        fs::remove(tmp, ec);
        error = "Could not replace the player preferences file \"" + path + "\".";
      }
    }
    if (!error.empty()) {
      std::lock_guard lock(mutex_);
      // The snapshot never reached the file, so the values count as unsaved again and a later Save
      // or the destructor retries.
      dirty_ = true;
    }
  }
  if (not_utf8) Debug::LogWarning("Player preferences hold text that is not UTF-8; it is saved with replacement characters.");
  if (!error.empty()) Debug::LogError(error);
  return error.empty();
}

Preferences* Preferences::Current() {
  std::lock_guard lock(g_current_mutex);
  return g_current.get();
}
void Preferences::SetCurrent(Preferences* prefs) {
  // The aliasing constructor with an empty owner yields a pointer that tests as non-null but has
  // no count and deletes nothing.
  std::shared_ptr<Preferences> unowned(std::shared_ptr<void>(), prefs);
  std::lock_guard lock(g_current_mutex);
  g_current = std::move(unowned);
}
void Preferences::SetCurrentShared(std::shared_ptr<Preferences> prefs) {
  // Declared before the lock so that it is destroyed after the unlock. If it holds the last
  // reference, ~Preferences runs then and locks g_current_mutex, which would deadlock while it is
  // still held.
  std::shared_ptr<Preferences> old;
  std::lock_guard lock(g_current_mutex);
  old = std::exchange(g_current, std::move(prefs));
}

// `p` keeps an owned store alive until the call returns, even if another thread replaces the
// current one meanwhile. The other façade methods follow the same pattern.
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
  auto p = CurrentShared();
  return p ? p->GetString(key, def) : def;
}
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t def) {
  auto p = CurrentShared();
  return p ? p->GetInt(key, def) : def;
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
  auto p = CurrentShared();
  return p ? p->GetFloat(key, def) : def;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  if (auto p = CurrentShared()) p->SetString(key, value);
}
void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
  if (auto p = CurrentShared()) p->SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  if (auto p = CurrentShared()) p->SetFloat(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
  auto p = CurrentShared();
  return p && p->HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
  if (auto p = CurrentShared()) p->DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
  if (auto p = CurrentShared()) p->DeleteAll();
}
void PlayerPrefs::Save() {
  // The result is dropped here; a failure shows only in the error that Preferences::Save logs.
  if (auto p = CurrentShared()) p->Save();
}

}  // namespace engine

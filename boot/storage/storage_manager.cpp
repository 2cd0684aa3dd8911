#include "boot/storage/storage_manager.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "boot/data/file_io.h"
#include "platform/engine/app/advertising.h"
#include "platform/engine/app/application.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

namespace {

struct State {
  std::optional<std::string> root;  // unset: the persistent data folder
  std::string udid;  // "" until settled: ids are never empty
  std::string adid;  // "" when the platform gave none
  bool prepared = false;
};

State& S() {
  static State state;
  return state;
}

[[maybe_unused]] const bool kResetRegistered = (engine::RegisterReset([] { S() = State{}; }), true);

// True when the "/"-separated relative path climbs above its starting folder.
bool LeavesRoot(const std::string& relative) {
  int depth = 0;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string_view part(relative.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

std::optional<std::string> TryFullPath(const std::string& relative) {
  if (LeavesRoot(relative)) return std::nullopt;
  return StorageManager::Root() + "/" + relative;
}

}  // namespace

std::string StorageManager::Root() {
  State& s = S();
  if (!s.root) s.root = engine::Application::persistentDataPath();
  return *s.root;
}

void StorageManager::SetRoot(std::string root) { S().root = std::move(root); }

std::string StorageManager::GetFullPath(const std::string& relativePath) {
  auto full = TryFullPath(relativePath);
  if (!full)
    throw engine::ArgumentError("The path '" + relativePath + "' leads out of the storage root.", "relativePath");
  return *full;
}

bool StorageManager::ExistFile(const std::string& relativePath) {
  auto full = TryFullPath(relativePath);
  return full && boot::file::Exists(*full);
}

void StorageManager::WriteAllBytes(const std::string& relativePath, std::span<const std::uint8_t> data) {
  boot::file::WriteAll(GetFullPath(relativePath), data);
}

bool StorageManager::ExistOrCreateDir(const std::string& relativePath) {
  auto full = TryFullPath(relativePath);
  if (!full) {
    engine::Debug::LogError("The path '" + relativePath + "' leads out of the storage root.");
    return false;
  }
  return ExistOrCreateDirAbsolutely(*full);
}

bool StorageManager::ExistOrCreateRoot() { return ExistOrCreateDirAbsolutely(Root()); }

bool StorageManager::ExistOrCreateDirAbsolutely(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!path.empty() && path.find('\0') == std::string::npos && fs::is_directory(path, ec)) return true;
  if (path.empty() || path.find('\0') != std::string::npos) {
    engine::Debug::LogException(engine::ArgumentError("Empty or illegal path name.", "path"));
    return false;
  }
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path)) {
    engine::Debug::LogException(
        engine::IOError("Could not create the folder '" + path + "': " + (ec ? ec.message() : "not a folder")));
  }
  return false;
}

std::vector<std::uint8_t> StorageManager::IntToBytes(int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 8),
          static_cast<std::uint8_t>(u)};
}

int32_t StorageManager::BytesToInt(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4)
    throw engine::ArgumentError("The array holds " + std::to_string(bytes.size()) + " bytes; four are needed.",
                                "bytes");
  const std::uint32_t u = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                          (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  return static_cast<int32_t>(u);
}

std::string StorageManager::CreateNewGuid() {
  // The operating system's random source: a device id may serve as a guest credential.
  static thread_local std::random_device rd;
  std::uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    const std::uint32_t r = rd();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // variant 10xx
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0F]);
  }
  return out;
}

std::string StorageManager::CreateNewUUID() { return CreateNewGuid(); }

std::optional<std::string> StorageManager::UDID() {
  const State& s = S();
  return s.udid.empty() ? std::nullopt : std::optional<std::string>(s.udid);
}
std::optional<std::string> StorageManager::ADID() {
  const State& s = S();
  return s.adid.empty() ? std::nullopt : std::optional<std::string>(s.adid);
}
bool StorageManager::isDeviceIdsPrepared() { return S().prepared; }

bool StorageManager::IsEmptyId(const std::string& id) {
  for (char c : id)
    if (c != '0' && c != '-') return false;
  return true;
}

void StorageManager::RequestADIDAsync(std::function<void(std::optional<std::string>)> callback) {
  auto shared = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(callback));
  const bool asked = engine::Advertising::RequestAdvertisingIdentifierAsync(
      [shared](const std::string& advertisingId, bool /*trackingEnabled*/, const std::string& errorMsg) {
        std::optional<std::string> id;
        if (errorMsg.empty() && !IsEmptyId(advertisingId)) id = advertisingId;
        if (*shared) (*shared)(std::move(id));
      });
  if (!asked && *shared) (*shared)(std::nullopt);
}

void StorageManager::PrepareDeviceIDs(std::function<void()> callback) {
  RequestADIDAsync([callback = std::move(callback)](std::optional<std::string> adid) {
    State& s = S();
    s.adid = adid.value_or("");
    auto done = [&] {
      s.prepared = true;
      if (callback) callback();
    };
    if (!s.udid.empty()) {
      engine::Debug::LogFormat("Read udid from memory:{0}", s.udid);
      done();
      return;
    }
    if (engine::PlayerPrefs::HasKey(PrefKeyOfUDID)) s.udid = engine::PlayerPrefs::GetString(PrefKeyOfUDID);
    if (IsEmptyId(s.udid)) s.udid.clear();  // the all-zero id is none
    if (!s.udid.empty()) {
      engine::Debug::LogFormat("Read udid from prefs:{0}", s.udid);
      done();
      return;
    }
    if (!adid || adid->empty()) {
      s.udid = CreateNewGuid();
    } else {
      s.udid = *adid;
      engine::Debug::LogFormat("Read udid from adid:{0}", s.udid);
    }
    SaveUDIDToPrefs(s.udid);
    engine::Debug::LogFormat("create new udid {0}", s.udid);
    done();
  });
}

bool StorageManager::UpdateUDIDTo(const std::string& udid) {
  // The all-zero id counts as none here too: it would be replaced at the next start anyway.
  if (IsEmptyId(udid)) {
    engine::Debug::LogErrorFormat("Can not update UDID to empty :{0}", udid);
    return false;
  }
  State& s = S();
  if (s.udid == udid) return false;
  s.udid = udid;
  SaveUDIDToPrefs(udid);
  return true;
}

void StorageManager::SaveUDIDToPrefs(const std::string& udid) {
  if (udid.empty()) {
    engine::Debug::LogError("can not save empty udid to prefs");
    return;
  }
  engine::PlayerPrefs::SetString(PrefKeyOfUDID, udid);
  engine::PlayerPrefs::Save();
}

std::string StorageManager::GenerateRandomUDIDToPrefs() {
  State& s = S();
  s.udid = CreateNewGuid();
  SaveUDIDToPrefs(s.udid);
  return s.udid;
}

#pragma once
// Files kept under a root folder (the persistent data folder) and the device
// identity of the install: the device id (UDID), kept in the player preference
// "__GUID", and the advertising id (ADID), asked from the platform once per
// start. Main thread; the platform answers the advertising-id request on the
// main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class StorageManager {
 public:
  static constexpr const char* PrefKeyOfUDID = "__GUID";
  // The all-zero id opted-out devices report; it never counts as an id.
  static constexpr const char* IOS_EMPTY_ADID = "00000000-0000-0000-0000-000000000000";

  // --- Files. Relative paths are joined to Root() with "/" and must stay below
  // it: a path whose ".." segments climb out of the root is refused.

  // The root folder; the persistent data folder unless set.
  static std::string Root();
  static void SetRoot(std::string root);
  // Root() + "/" + relativePath; engine::ArgumentError for a path leading out of the root.
  static std::string GetFullPath(const std::string& relativePath);
  // A file exists at the full path (false for a path leading out of the root).
  static bool ExistFile(const std::string& relativePath);
  // Writes the whole file, replacing it. Throws the file errors of
  // boot/data/file_io.h, or engine::ArgumentError for a path leading out of the root.
  static void WriteAllBytes(const std::string& relativePath, std::span<const std::uint8_t> data);
  // ExistOrCreateDirAbsolutely on the full path, or on Root().
  static bool ExistOrCreateDir(const std::string& relativePath);
  static bool ExistOrCreateRoot();
  // True when the folder existed already; otherwise creates it with its missing
  // parents and returns false, also on success. A failure is logged.
  static bool ExistOrCreateDirAbsolutely(const std::string& path);

  // --- Byte order.

  // Four bytes, most significant first.
  static std::vector<std::uint8_t> IntToBytes(int32_t value);
  // The first four bytes read most significant first; fewer than four bytes
  // throw engine::ArgumentError.
  static int32_t BytesToInt(std::span<const std::uint8_t> bytes);

  // --- Ids: GUID texts of 32 lower-case hex digits in groups 8-4-4-4-12.

  // A fresh random GUID text (the two names are one operation).
  static std::string CreateNewGuid();
  static std::string CreateNewUUID();

  static std::optional<std::string> UDID();
  static std::optional<std::string> ADID();
  static bool isDeviceIdsPrepared();

  // Asks for the advertising id, then settles the device id: the one in memory,
  // else the stored one, else the advertising id, else a random one (the last
  // two are stored). The callback runs once the id is settled.
  static void PrepareDeviceIDs(std::function<void()> callback);
  // The advertising id, or nullopt when the platform cannot ask, reports an
  // error, or gives an empty or all-zero id.
  static void RequestADIDAsync(std::function<void(std::optional<std::string>)> callback);
  // Replaces the device id; false for an empty or all-zero id, or the current one.
  static bool UpdateUDIDTo(const std::string& udid);
  // Stores a device id under "__GUID" and saves the preferences (an empty id is
  // refused with an error log).
  static void SaveUDIDToPrefs(const std::string& udid);
  // Makes, keeps and stores a new random device id.
  static std::string GenerateRandomUDIDToPrefs();

  // An id that stands for none: empty, or only zero digits (and hyphens).
  static bool IsEmptyId(const std::string& id);
};

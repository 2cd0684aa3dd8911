#pragma once
// The record the bundle build keeps about encrypted bundles: the encryption's
// name and, per bundle, the checksums before and after. Its file is JSON:
//   {"encryptName": ..., "items": [{"assetbundleName", "originalMD5", "encryptedMD5"}, ...]}
// The running game never reads it.

#include <memory>
#include <string>
#include <vector>

namespace UBuilds {

class AssetbundleEncryptManifest {
 public:
  struct EncryptInfo {
    std::string assetbundleName;
    std::string originalMD5;
    std::string encryptedMD5;
  };

  std::string encryptName;
  // Items are shared so that a found item stays valid while more are appended.
  std::vector<std::shared_ptr<EncryptInfo>> items;

  // The record in the file, or null when there is no file. A file that is not
  // such a record throws engine::FormatError.
  static std::shared_ptr<AssetbundleEncryptManifest> Load(const std::string& filePath);
  // Writes the record's JSON text to the file (engine::ArgumentNullError for a null record).
  static void Save(const std::shared_ptr<AssetbundleEncryptManifest>& manifest, const std::string& path);
  // Load, or a new empty record when there is no file.
  static std::shared_ptr<AssetbundleEncryptManifest> Ensure(const std::string& filePath);

  // The first item with that bundle name, or null.
  std::shared_ptr<EncryptInfo> FindAssetbundleEncryptInfo(const std::string& assetbundleName) const;
  // That item, or a new item holding only the name, appended.
  std::shared_ptr<EncryptInfo> EnsureAssetbundleEncryptInfo(const std::string& assetbundleName);

  // The file form.
  std::string ToJson() const;
  static std::shared_ptr<AssetbundleEncryptManifest> FromJson(const std::string& text);
};

}  // namespace UBuilds

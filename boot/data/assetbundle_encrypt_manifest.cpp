#include "boot/data/assetbundle_encrypt_manifest.h"

#include <nlohmann/json.hpp>

#include "boot/data/file_io.h"
#include "boot/data/text_encoding.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/serialization.h"

namespace UBuilds {
namespace {

using Json = nlohmann::ordered_json;

// A member that is absent or null reads as empty text; any other non-text is malformed.
std::string TextMember(const Json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) throw engine::FormatError(std::string("The member \"") + name + "\" is not a text.");
  return it->get<std::string>();
}

}  // namespace

std::string AssetbundleEncryptManifest::ToJson() const {
  Json items_json = Json::array();
  for (const auto& item : items) {
    if (!item) continue;
    items_json.push_back(Json{{"assetbundleName", item->assetbundleName},
                              {"originalMD5", item->originalMD5},
                              {"encryptedMD5", item->encryptedMD5}});
  }
  Json doc{{"encryptName", encryptName}, {"items", std::move(items_json)}};
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::shared_ptr<AssetbundleEncryptManifest> AssetbundleEncryptManifest::FromJson(const std::string& text) {
  Json doc = engine::serial::ParseJson(text);
  if (doc.is_discarded() || !doc.is_object())
    throw engine::FormatError("The encryption record is not a JSON object.");
  auto m = std::make_shared<AssetbundleEncryptManifest>();
  m->encryptName = TextMember(doc, "encryptName");
  auto it = doc.find("items");
  if (it != doc.end() && !it->is_null()) {
    if (!it->is_array()) throw engine::FormatError("The member \"items\" is not an array.");
    for (const Json& e : *it) {
      if (e.is_null()) continue;
      if (!e.is_object()) throw engine::FormatError("An item of \"items\" is not an object.");
      auto info = std::make_shared<EncryptInfo>();
      info->assetbundleName = TextMember(e, "assetbundleName");
      info->originalMD5 = TextMember(e, "originalMD5");
      info->encryptedMD5 = TextMember(e, "encryptedMD5");
      m->items.push_back(std::move(info));
    }
  }
  return m;
}

std::shared_ptr<AssetbundleEncryptManifest> AssetbundleEncryptManifest::Load(const std::string& filePath) {
  if (!boot::file::Exists(filePath)) return nullptr;
  return FromJson(boot::text::DecodeDetectingBom(boot::file::ReadAll(filePath)));
}

void AssetbundleEncryptManifest::Save(const std::shared_ptr<AssetbundleEncryptManifest>& manifest,
                                      const std::string& path) {
  if (!manifest) throw engine::ArgumentNullError("manifest");
  const std::string text = manifest->ToJson();
  boot::file::WriteAll(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::shared_ptr<AssetbundleEncryptManifest> AssetbundleEncryptManifest::Ensure(const std::string& filePath) {
  auto m = Load(filePath);
  return m ? m : std::make_shared<AssetbundleEncryptManifest>();
}

std::shared_ptr<AssetbundleEncryptManifest::EncryptInfo> AssetbundleEncryptManifest::FindAssetbundleEncryptInfo(
    const std::string& assetbundleName) const {
  for (const auto& item : items)
    if (item && item->assetbundleName == assetbundleName) return item;
  return nullptr;
}

std::shared_ptr<AssetbundleEncryptManifest::EncryptInfo> AssetbundleEncryptManifest::EnsureAssetbundleEncryptInfo(
    const std::string& assetbundleName) {
  if (auto found = FindAssetbundleEncryptInfo(assetbundleName)) return found;
  auto info = std::make_shared<EncryptInfo>();
  info->assetbundleName = assetbundleName;
  items.push_back(info);
  return info;
}

}  // namespace UBuilds

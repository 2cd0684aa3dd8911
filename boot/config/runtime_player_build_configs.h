#pragma once
// The build configuration: a small JSON document the build pipeline writes into
// the resources as "BuildConfig" (version name and code, the variant chosen in
// each build dimension, named properties). Read once, lazily; lookups answer
// with defaults when there is no configuration.
//
// A document that cannot be read as a configuration is reported once, as an
// error on the log console, and from then on counts as no configuration for
// every reader. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/config/value_conversion.h"
#include "platform/engine/base/ordered_map.h"
#include "platform/engine/base/value.h"

namespace ContinuousBuilder::Standard {

class RuntimePlayerBuildConfigs : public engine::HostObject {
 public:
  // Property values are null, bool, int64 (JSON integers), double or text.
  using Properties = engine::OrderedMap<std::string, engine::Value>;

  // The document as stored; absent members are null (nullopt).
  struct JSONSerializeObject {
    std::optional<std::vector<std::string>> dimensions;
    std::optional<std::vector<std::string>> variants;  // parallel to dimensions
    std::optional<std::string> versionName;
    int32_t versionCode = 0;
    std::optional<Properties> properties;
  };

  // The resource name of the configuration.
  static constexpr const char* DEFAULT_BUILTIN_PATH = "BuildConfig";

  // Both build the dimension map at once and throw engine::ArgumentError when
  // the dimensions are missing, named twice, or outnumber the variants.
  explicit RuntimePlayerBuildConfigs(JSONSerializeObject values);
  RuntimePlayerBuildConfigs(std::vector<std::string> dimensions, std::vector<std::string> variants,
                            std::optional<std::string> versionName, int32_t versionCode, Properties properties);

  // The configuration from the resources, or null when there is none (or it is
  // malformed). The resources are consulted on the first call only.
  static std::shared_ptr<RuntimePlayerBuildConfigs> Default();
  static bool exists();

  // The members of Default()'s document; null, null, null and 0 without one.
  static std::optional<std::vector<std::string>> dimensions();
  static std::optional<std::vector<std::string>> variants();
  static std::optional<std::string> versionName();
  static int32_t versionCode();

  // The raw property value; null without a configuration or for an absent key.
  static engine::Value GetProperty(const std::string& key);
  // The property converted to T (bool, int32_t, int64_t, float, double,
  // std::string); T's default (false, 0, nullopt) without a configuration or
  // for an absent key. A value that does not convert throws the conversion's
  // error (engine::FormatError, boot::OverflowError, engine::InvalidCastError).
  template <class T>
  static boot::ConvertedType<T> GetProperty(const std::string& key) {
    auto config = Default();
    const engine::Value* value = config ? config->FindProperty(key) : nullptr;
    if (!value) return boot::ConvertedType<T>{};
    return boot::ChangeType<T>(*value);
  }

  // The variant of a dimension; null without a configuration or for an unknown dimension.
  static std::optional<std::string> GetVariantInDimension(const std::string& dimension);

  // A new configuration from a document text; Default() stays as it is.
  // Throws engine::FormatError for text that is not such a document and
  // engine::ArgumentError as the constructors do.
  static std::shared_ptr<RuntimePlayerBuildConfigs> DeserializeFromJson(const std::string& jsonText);

  // This configuration's document as JSON, members in their stored order.
  std::string ToJsonString() const;

  const JSONSerializeObject& SerializedValues() const { return _serializedValues; }
  const engine::OrderedMap<std::string, std::string>& DimensionVariants() const { return _dimensionVariants; }
  // This configuration's property, or null when absent.
  const engine::Value* FindProperty(const std::string& key) const;
  // This configuration's variant of a dimension, or nullopt.
  std::optional<std::string> FindVariant(const std::string& dimension) const;

 private:
  void BuildDimensionMap();

  JSONSerializeObject _serializedValues;
  engine::OrderedMap<std::string, std::string> _dimensionVariants;

  static inline std::shared_ptr<RuntimePlayerBuildConfigs> _default;
  static inline bool _isDefaultLoadCalled = false;
  friend struct BuildConfigsReset;
};

}  // namespace ContinuousBuilder::Standard

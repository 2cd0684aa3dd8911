#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/config/runtime_player_build_configs.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using ContinuousBuilder::Standard::RuntimePlayerBuildConfigs;
using engine::LogType;

const char* const kDocument = R"({
  "dimensions": ["mode", "store"],
  "variants": ["release", "google"],
  "versionName": "1.4.2",
  "versionCode": 142,
  "properties": {
    "logConfigFile": "Config/ULog",
    "consoleGUIOn": "true",
    "adjustSandBox": 1,
    "off_number": 0,
    "off_text": "False",
    "real": 2.5,
    "flag": true,
    "word": "maybe",
    "nothing": null
  }
})";

class BuildConfigsTest : public engine::testing::EngineFixture {
 protected:
  void WriteConfig(const std::string& text) { WriteFile(ResourcePath("BuildConfig.json"), text); }
};

TEST_F(BuildConfigsTest, WithoutAConfigurationEveryLookupHasItsDefault) {
  EXPECT_EQ(RuntimePlayerBuildConfigs::Default(), nullptr);
  EXPECT_FALSE(RuntimePlayerBuildConfigs::exists());
  EXPECT_EQ(RuntimePlayerBuildConfigs::dimensions(), std::nullopt);
  EXPECT_EQ(RuntimePlayerBuildConfigs::variants(), std::nullopt);
  EXPECT_EQ(RuntimePlayerBuildConfigs::versionName(), std::nullopt);
  EXPECT_EQ(RuntimePlayerBuildConfigs::versionCode(), 0);
  EXPECT_TRUE(RuntimePlayerBuildConfigs::GetProperty("consoleGUIOn").IsNull());
  EXPECT_FALSE(RuntimePlayerBuildConfigs::GetProperty<bool>("consoleGUIOn"));
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<int32_t>("x"), 0);
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<std::string>("logConfigFile"), std::nullopt);
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetVariantInDimension("mode"), std::nullopt);
}

TEST_F(BuildConfigsTest, TheResourcesAreConsultedOnce) {
  EXPECT_FALSE(RuntimePlayerBuildConfigs::exists());
  WriteConfig(kDocument);  // too late: the missing resource was remembered
  EXPECT_FALSE(RuntimePlayerBuildConfigs::exists());
  Relaunch();  // a new process reads it
  EXPECT_TRUE(RuntimePlayerBuildConfigs::exists());
}

TEST_F(BuildConfigsTest, DocumentMembersAndVariants) {
  WriteConfig(kDocument);
  EXPECT_EQ(RuntimePlayerBuildConfigs::dimensions(), (std::vector<std::string>{"mode", "store"}));
  EXPECT_EQ(RuntimePlayerBuildConfigs::variants(), (std::vector<std::string>{"release", "google"}));
  EXPECT_EQ(RuntimePlayerBuildConfigs::versionName(), "1.4.2");
  EXPECT_EQ(RuntimePlayerBuildConfigs::versionCode(), 142);
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetVariantInDimension("mode"), "release");
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetVariantInDimension("store"), "google");
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetVariantInDimension("abi"), std::nullopt);
  EXPECT_EQ(RuntimePlayerBuildConfigs::Default(), RuntimePlayerBuildConfigs::Default());
}

TEST_F(BuildConfigsTest, TypedPropertiesConvert) {
  WriteConfig(kDocument);
  struct Case {
    const char* key;
    bool expected;
  };
  const Case bools[] = {
      {"consoleGUIOn", true}, {"adjustSandBox", true}, {"off_number", false}, {"off_text", false},
      {"real", true},         {"flag", true},          {"absent", false},
  };
  for (const auto& c : bools) EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<bool>(c.key), c.expected) << c.key;

  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<std::string>("logConfigFile"), "Config/ULog");
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<std::string>("adjustSandBox"), "1");
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<std::string>("flag"), "True");
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<std::string>("nothing"), std::nullopt);
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<int32_t>("real"), 2);
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty<double>("adjustSandBox"), 1.0);
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetProperty("adjustSandBox"), engine::Value(int64_t{1}));

  EXPECT_THROW(RuntimePlayerBuildConfigs::GetProperty<bool>("word"), engine::FormatError);
  EXPECT_THROW(RuntimePlayerBuildConfigs::GetProperty<int32_t>("word"), engine::FormatError);
  EXPECT_THROW(RuntimePlayerBuildConfigs::GetProperty<bool>("nothing"), engine::InvalidCastError);
}

TEST_F(BuildConfigsTest, AMalformedConfigurationIsReportedOnceAndCountsAsNone) {
  const char* const cases[] = {
      "{ not json",
      "[1, 2]",
      R"({"dimensions": ["mode", "store"], "variants": ["release"]})",
      R"({"dimensions": ["mode", "mode"], "variants": ["release", "debug"]})",
      R"({"variants": ["release"], "versionName": "1.0"})",
      R"({"dimensions": [], "variants": [], "versionCode": "12"})",
      R"({"dimensions": [], "variants": [], "versionCode": 4294967296})",
      R"({"dimensions": [1], "variants": ["x"]})",
      R"({"dimensions": [], "variants": [], "properties": []})",
  };
  for (const char* text : cases) {
    WriteConfig(text);
    Relaunch();
    ClearLogs();
    EXPECT_EQ(RuntimePlayerBuildConfigs::Default(), nullptr) << text;
    EXPECT_FALSE(RuntimePlayerBuildConfigs::GetProperty<bool>("consoleGUIOn")) << text;
    EXPECT_EQ(RuntimePlayerBuildConfigs::GetVariantInDimension("mode"), std::nullopt) << text;
    EXPECT_EQ(CountLogs(LogType::Error, "\"BuildConfig\""), 1) << text;
  }
}

TEST_F(BuildConfigsTest, DeserializeFromJsonLeavesDefaultAlone) {
  WriteConfig(kDocument);
  auto other = RuntimePlayerBuildConfigs::DeserializeFromJson(
      R"({"dimensions":["mode"],"variants":["debug"],"versionName":"9","versionCode":9})");
  EXPECT_EQ(other->FindVariant("mode"), "debug");
  EXPECT_EQ(RuntimePlayerBuildConfigs::GetVariantInDimension("mode"), "release");
  EXPECT_EQ(RuntimePlayerBuildConfigs::versionCode(), 142);
}

TEST_F(BuildConfigsTest, BadDocumentsThrowToDirectCallers) {
  EXPECT_THROW(RuntimePlayerBuildConfigs::DeserializeFromJson("nope"), engine::FormatError);
  EXPECT_THROW(RuntimePlayerBuildConfigs::DeserializeFromJson(R"({"variants":[]})"), engine::ArgumentNullError);
  // A property nested ten thousand levels deep is refused, not walked.
  const std::string deep = R"({"dimensions":[],"variants":[],"properties":{"p":)" + std::string(10000, '[') +
                           std::string(10000, ']') + "}}";
  EXPECT_THROW(RuntimePlayerBuildConfigs::DeserializeFromJson(deep), engine::FormatError);
  EXPECT_THROW(RuntimePlayerBuildConfigs({"a", "b"}, {"x"}, "1", 1, {}), engine::ArgumentError);
  EXPECT_THROW(RuntimePlayerBuildConfigs({"a", "a"}, {"x", "y"}, "1", 1, {}), engine::ArgumentError);
  RuntimePlayerBuildConfigs extra({"a"}, {"x", "y"}, std::nullopt, 0, {});  // extra variants are ignored
  EXPECT_EQ(extra.FindVariant("a"), "x");
}

TEST_F(BuildConfigsTest, ToJsonStringWritesTheDocumentBack) {
  RuntimePlayerBuildConfigs::Properties props;
  props.Set("z", engine::Value("last"));
  props.Set("a", engine::Value(int64_t{1}));
  props.Set("b", engine::Value(true));
  RuntimePlayerBuildConfigs config({"mode"}, {"release"}, "2.0", 20, props);
  const std::string json = config.ToJsonString();
  EXPECT_EQ(json,
            R"({"dimensions":["mode"],"variants":["release"],"versionName":"2.0","versionCode":20,)"
            R"("properties":{"z":"last","a":1,"b":true}})");
  auto back = RuntimePlayerBuildConfigs::DeserializeFromJson(json);
  EXPECT_EQ(back->ToJsonString(), json);
  EXPECT_EQ(RuntimePlayerBuildConfigs::DeserializeFromJson(R"({"dimensions":[],"variants":[]})")->ToJsonString(),
            R"({"dimensions":[],"variants":[],"versionName":null,"versionCode":0,"properties":null})");
}

}  // namespace

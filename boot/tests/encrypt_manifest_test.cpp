#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boot/data/assetbundle_encrypt_manifest.h"
#include "platform/engine/base/errors.h"

namespace {

namespace fs = std::filesystem;
using UBuilds::AssetbundleEncryptManifest;

class EncryptManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("encrypt-manifest-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "encrypt.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Read() const {
    std::ifstream f(path_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(EncryptManifestTest, MissingFileLoadsNullAndEnsuresEmpty) {
  EXPECT_EQ(AssetbundleEncryptManifest::Load(path_), nullptr);
  auto m = AssetbundleEncryptManifest::Ensure(path_);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->encryptName, "");
  EXPECT_TRUE(m->items.empty());
}

TEST_F(EncryptManifestTest, SaveWritesTheMembersInOrderAndLoadReadsThemBack) {
  AssetbundleEncryptManifest m;
  m.encryptName = "xor";
  auto a = m.EnsureAssetbundleEncryptInfo("ui.tarn3d");
  a->originalMD5 = "aa";
  a->encryptedMD5 = "bb";
  m.EnsureAssetbundleEncryptInfo("lua.tarn3d");
  AssetbundleEncryptManifest::Save(std::make_shared<AssetbundleEncryptManifest>(m), path_);
  EXPECT_EQ(Read(),
            R"({"encryptName":"xor","items":[{"assetbundleName":"ui.tarn3d","originalMD5":"aa","encryptedMD5":"bb"},)"
            R"({"assetbundleName":"lua.tarn3d","originalMD5":"","encryptedMD5":""}]})");
  auto back = AssetbundleEncryptManifest::Load(path_);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->encryptName, "xor");
  ASSERT_EQ(back->items.size(), 2u);
  EXPECT_EQ(back->FindAssetbundleEncryptInfo("ui.tarn3d")->encryptedMD5, "bb");
  EXPECT_EQ(back->FindAssetbundleEncryptInfo("nothing"), nullptr);
}

TEST_F(EncryptManifestTest, EnsureInfoReturnsTheFirstMatchOrAppends) {
  AssetbundleEncryptManifest m;
  auto first = m.EnsureAssetbundleEncryptInfo("a");
  EXPECT_EQ(m.EnsureAssetbundleEncryptInfo("a"), first);
  auto second = m.EnsureAssetbundleEncryptInfo("b");
  EXPECT_NE(second, first);
  EXPECT_EQ(m.items.size(), 2u);
  EXPECT_EQ(first->assetbundleName, "a");  // still valid after the append
}

TEST_F(EncryptManifestTest, NullMembersReadAsEmptyAndWrongShapesFail) {
  auto m = AssetbundleEncryptManifest::FromJson(R"({"encryptName":null,"items":[{"assetbundleName":"x"}]})");
  EXPECT_EQ(m->encryptName, "");
  ASSERT_EQ(m->items.size(), 1u);
  EXPECT_EQ(m->items[0]->originalMD5, "");
  for (const char* bad : {"", "[]", R"({"items":5})", R"({"encryptName":3})", R"({"items":[1]})"})
    EXPECT_THROW(AssetbundleEncryptManifest::FromJson(bad), engine::FormatError) << bad;
  EXPECT_THROW(AssetbundleEncryptManifest::Save(nullptr, path_), engine::ArgumentNullError);
}

}  // namespace

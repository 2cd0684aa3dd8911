// Bundle and group names from build descriptions become files below the output
// folder: names that would leave it are refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/packer/packer.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own folder in the temporary directory, named by process id and test name so
// that parallel runs do not share it. SetUp also removes the two absolute /tmp files named in the
// cases, because a leftover from an earlier run would fail the checks that they do not exist.
class PackerNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("packer_names_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* f : {"/tmp/packer_abs_x", "/tmp/packer_abs_g"}) fs::remove(f);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // Every file below `dir`, as paths relative to the test's root.
  std::vector<std::string> FilesBelow(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code form a missing folder sets ec and ends the loop, so an output folder
    // that was never created counts as holding no files.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).generic_string());
    return out;
  }
  fs::path root;
};

// A valid build stands beside the bad one to show that it is not written either. The folder names
// matter: Pack works in folder order and "bad" sorts before "good". The "../up" prefix passes the
// name check and fails during packing, which still happens before the good bundle is written.
TEST_F(PackerNamesTest, NamesThatLeaveTheOutputFolderAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* desc;    // bundle.json text
    const char* needle;  // expected in the error
  } cases[] = {
      {R"({"assetbundleName":"../../x","groupName":"G"})", "bundle name \"../../x\" leaves the output folder"},
      {R"({"assetbundleName":"/tmp/packer_abs_x","groupName":"G"})", "bundle name \"/tmp/packer_abs_x\" leaves"},
      {R"({"assetbundleName":"a\u0000b","groupName":"G"})", "bundle name \"a\\0b\" leaves"},
      {R"({"assetbundleName":"a","groupName":"../g"})", "group name \"../g\" leaves"},
      {R"({"assetbundleName":"a","groupName":"/tmp/packer_abs_g"})", "group name \"/tmp/packer_abs_g\" leaves"},
      {R"({"assetbundleName":"a","groupName":"g\u0000"})", "group name \"g\\0\" leaves"},
      {R"({"assetbundleName":"a","groupName":"G","variants":["x/../../../v"]})", "leaves the output folder"},
      {R"({"assetbundleName":"","groupName":"G"})", "the bundle name is empty"},
      {R"({"assetbundleName":"a","groupName":""})", "the group name is empty"},
      {R"({"assetbundleName":"a","groupName":"G","pathPrefix":"../up"})", "asset path leaves the bundle"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desc);
    const fs::path src = root / ("src" + std::to_string(++n));
    // The output lies two levels down so that escaping names still land where the test looks:
    // "../../x" from deep/er/out1 would be deep/x, and "../g" would be deep/er/g, both below the
    // folder listed at the end.
    const fs::path out = root / ("deep/er/out" + std::to_string(n));
    Write(src / "good/bundle.json", R"({"assetbundleName":"good","groupName":"G"})");
    Write(src / "good/g.txt", "g");
    Write(src / "bad/bundle.json", c.desc);
    Write(src / "bad/x.txt", "x");
    try {
      tarn::packer::Pack({src.string(), out.string(), nullptr});
      ADD_FAILURE() << "packed";
    } catch (const tarn::packer::PackError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.needle), std::string::npos) << what;
      // The asset path error arises while a bundle is being packed, not in the name check, so its
      // message is not required to name the bundle.json.
      if (std::string(c.needle).find("asset path") == std::string::npos) {
        EXPECT_NE(what.find("bad/bundle.json"), std::string::npos) << what;
      }
    }
    EXPECT_EQ(FilesBelow(root / "deep"), std::vector<std::string>{}) << "written below the output's parents";
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists("/tmp/packer_abs_x"));
    EXPECT_FALSE(fs::exists("/tmp/packer_abs_g"));
  }
}

TEST_F(PackerNamesTest, NamesWithFoldersStayBelowTheOutput) {
  Write(root / "src/a/bundle.json", R"({"assetbundleName":"ui/common.hd","groupName":"UI"})");
  Write(root / "src/a/t.txt", "t");
  auto r = tarn::packer::Pack({(root / "src").string(), (root / "out").string(), nullptr});
  ASSERT_EQ(r.bundles.size(), 1u);
  // Bundle names are lower-cased but group names keep their case, so the folder ui and the
  // manifest file UI lie side by side. This needs a case-sensitive file system.
  EXPECT_TRUE(fs::is_regular_file(root / "out/ui/common.hd"));
  EXPECT_TRUE(fs::is_regular_file(root / "out/UI"));
  for (const auto& f : FilesBelow(root / "out")) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

// Descriptions and asset files nested far past the depth cap are data, not a
// way to exhaust the packer's stack: the description is refused by name, the
// asset is packed as text.
TEST_F(PackerNamesTest, DeeplyNestedFilesAreRefusedOrKeptAsText) {
  std::string deep;
  // 100,000 opening brackets with as many closing ones are well-formed JSON, so depth is the one
  // reason left to refuse the text.
  for (int i = 0; i < 100000; ++i) deep += "[";
  deep += std::string(100000, ']');
  Write(root / "src1/bad/bundle.json", deep);
  Write(root / "src1/bad/x.txt", "x");
  try {
    tarn::packer::Pack({(root / "src1").string(), (root / "out1").string(), nullptr});
    ADD_FAILURE() << "packed";
  } catch (const tarn::packer::PackError& e) {
    EXPECT_NE(std::string(e.what()).find("bad/bundle.json: nested too deep"), std::string::npos) << e.what();
  }
  Write(root / "src2/b/bundle.json", R"({"assetbundleName":"b","groupName":"G"})");
  // The same text as an asset takes the other path: TypeOf catches the depth error and returns
  // TextAsset, so this pack has to succeed.
  Write(root / "src2/b/deep.json", deep);
  EXPECT_NO_THROW(tarn::packer::Pack({(root / "src2").string(), (root / "out2").string(), nullptr}));
}

}  // namespace

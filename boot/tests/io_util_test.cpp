#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boot/data/data_errors.h"
#include "boot/data/io_util.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class IOUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ioutil-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteRaw(const std::string& name, const Bytes& b) const {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  fs::path dir_;
};

TEST_F(IOUtilTest, WriteFileWritesUtf8WithAByteOrderMarkAndReadsBack) {
  const std::string text = "line one\nzwei \xC3\xA9\xE2\x82\xAC";
  IOUtil::WriteFile(Path("a.txt"), text);
  const Bytes raw = IOUtil::ReadBytes(Path("a.txt"));
  ASSERT_GE(raw.size(), 3u);
  EXPECT_EQ((Bytes{raw[0], raw[1], raw[2]}), (Bytes{0xEF, 0xBB, 0xBF}));
  EXPECT_EQ(raw.size(), text.size() + 3);
  EXPECT_EQ(IOUtil::ReadFile(Path("a.txt")), text);
  IOUtil::WriteFile(Path("a.txt"), "short");
  EXPECT_EQ(IOUtil::ReadFile(Path("a.txt")), "short");
}

TEST_F(IOUtilTest, ReadFileFollowsTheByteOrderMark) {
  struct Case {
    const char* name;
    Bytes raw;
    std::string text;
  };
  const Case cases[] = {
      {"no mark", {'h', 'i'}, "hi"},
      {"empty", {}, ""},
      {"utf-16le", {0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},
      {"utf-16be", {0xFE, 0xFF, 0, 'h', 0, 'i'}, "hi"},
      {"utf-32le", {0xFF, 0xFE, 0, 0, 'h', 0, 0, 0}, "h"},
      {"utf-32be", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'h'}, "h"},
      {"bad utf-8", {'a', 0xC3}, "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    WriteRaw("f.txt", c.raw);
    EXPECT_EQ(IOUtil::ReadFile(Path("f.txt")), c.text) << c.name;
  }
}

TEST_F(IOUtilTest, ExistIsTrueOnlyForFiles) {
  WriteRaw("there", {1, 2, 3});
  EXPECT_TRUE(IOUtil::Exist(Path("there")));
  EXPECT_EQ(IOUtil::ReadBytes(Path("there")), (Bytes{1, 2, 3}));
  EXPECT_FALSE(IOUtil::Exist(Path("missing")));
  EXPECT_FALSE(IOUtil::Exist(dir_.string()));
  EXPECT_FALSE(IOUtil::Exist(""));
  EXPECT_FALSE(IOUtil::Exist(std::string("a\0b", 3)));
}

TEST_F(IOUtilTest, BadPathsAreErrorsForTheCaller) {
  EXPECT_THROW(IOUtil::ReadFile(Path("missing")), boot::FileNotFoundError);
  EXPECT_THROW(IOUtil::ReadBytes(Path("no/such/folder/file")), boot::DirectoryNotFoundError);
  EXPECT_THROW(IOUtil::WriteFile(Path("no/such/folder/file"), "x"), boot::DirectoryNotFoundError);
  EXPECT_THROW(IOUtil::ReadBytes(dir_.string()), boot::UnauthorizedAccessError);
  EXPECT_THROW(IOUtil::WriteFile(dir_.string(), "x"), boot::UnauthorizedAccessError);
  EXPECT_THROW(IOUtil::ReadFile(""), engine::ArgumentError);
  EXPECT_THROW(IOUtil::WriteFile(std::string("a\0b", 3), "x"), engine::ArgumentError);
  // Every one of them is an I/O or argument error a script call reports.
  EXPECT_THROW(IOUtil::ReadFile(Path("missing")), engine::IOError);
}

}  // namespace

/*
 * Tests the key-value store that keeps preferences in a JSON file, and the static PlayerPrefs
 * front that forwards to the current store. Each test gets its own temporary folder and log
 * console; persistence is checked by destroying one store, which saves its pending changes, and
 * opening a second on the same folder. Unreadable files must be set aside with a warning, never
 * silently lost.
 */
#include "platform/engine/app/player_prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
 protected:
  // The folder name joins the random seed, test name and fixture address to keep runs apart, and
  // leftovers are removed before use. The console is installed here, before a test builds a store,
  // so warnings raised while loading are captured.
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("prefs_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
              std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(folder);
    fs::create_directories(folder);
    LogConsole::SetCurrent(&console);
  }
  void TearDown() override {
    // The console is a member of the fixture and dies with it, so it must stop being current
    // first.
    LogConsole::SetCurrent(nullptr);
    fs::remove_all(folder);
  }
  std::string File() const { return (folder / Preferences::kFileName).string(); }
  // The temporary stream is flushed and closed at the end of the statement, so a store opened next
  // sees the whole text.
  void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Warnings() const {
    int n = 0;
    for (auto& e : console.Entries()) n += e.type == LogType::Warning;
    return n;
  }

  fs::path folder;
  LogConsole console;
};

TEST_F(PreferencesTest, ValuesSurviveASecondStoreOnTheSameFolder) {
  {
    Preferences prefs(folder.string());
    prefs.SetString("__GUID", "0f8fad5b-d9cb-469f-a165-70867728950e");
    prefs.SetInt("count", -7);
    // 0.3 has no exact binary form; the read back is compared exactly, so the saved text must
    // carry enough digits to restore the same float.
    prefs.SetFloat("volume", 0.3f);
    prefs.SetString("unicode", "h\xC3\xA9llo");
    EXPECT_TRUE(prefs.Save());
    prefs.SetInt("after_save", 1);  // saved again on destruction
  }
  Preferences again(folder.string());
  EXPECT_EQ(again.GetString("__GUID"), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(again.GetInt("count"), -7);
  EXPECT_EQ(again.GetFloat("volume"), 0.3f);
  EXPECT_EQ(again.GetString("unicode"), "h\xC3\xA9llo");
  EXPECT_EQ(again.GetInt("after_save"), 1);
  // No temporary file may remain beside the real one after saving.
  EXPECT_FALSE(fs::exists(File() + ".tmp"));
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(PreferencesTest, GettersFallBackToDefaults) {
  Preferences prefs(folder.string());
  prefs.SetString("s", "text");
  prefs.SetInt("i", 3);
  EXPECT_EQ(prefs.GetString("missing", "def"), "def");
  EXPECT_EQ(prefs.GetInt("s", 9), 9);  // another kind reads as missing
  // Even an int is not widened to float: the stored 3 is passed over and the default 1.5 comes
  // back.
  EXPECT_EQ(prefs.GetFloat("i", 1.5f), 1.5f);
  EXPECT_EQ(prefs.GetString("i"), "");
  EXPECT_TRUE(prefs.HasKey("s"));
  prefs.DeleteKey("s");
  EXPECT_FALSE(prefs.HasKey("s"));
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("i"));
}

TEST_F(PreferencesTest, SetReplacesAcrossKinds) {
  Preferences prefs(folder.string());
  prefs.SetInt("k", 1);
  prefs.SetString("k", "now text");
  // A key holds one value of one kind, so writing text removes the earlier int instead of keeping
  // both.
  EXPECT_EQ(prefs.GetInt("k", -1), -1);
  EXPECT_EQ(prefs.GetString("k"), "now text");
}

TEST_F(PreferencesTest, NonFiniteFloatsRoundTrip) {
  {
    Preferences prefs(folder.string());
    // JSON has no number literal for NaN or infinity, so these need another representation in the
    // file. NaN never equals itself, which is why it is checked with isnan below.
    prefs.SetFloat("nan", NAN);
    prefs.SetFloat("inf", -INFINITY);
  }
  Preferences again(folder.string());
  EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
  EXPECT_EQ(again.GetFloat("inf"), -INFINITY);
}

TEST_F(PreferencesTest, CorruptFileIsKeptAsideWithOneWarning) {
  // Numbers are checked against the stored kind: 99999999999 exceeds the int limit of 2147483647,
  // 1e300 exceeds the largest float, and 18446744073709551615 would turn into -1 if it were first
  // squeezed into a signed 64-bit value.
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"truncated json", "{\"__GUID\": \"abc"},
      {"not an object", "[1, 2, 3]"},
      {"unknown value kind", "{\"a\": [1]}"},
      {"int out of range", "{\"a\": 99999999999}"},
      {"unsigned that would wrap into range", "{\"a\": 18446744073709551615}"},
      {"float out of range", "{\"a\": 1e300}"},
      {"float of no known name", "{\"a\": {\"float\": \"Huge\"}}"},
  };
  for (const auto& c : cases) {
    // Console and folder are reset per case, so the count of one warning and the missing main file
    // belong to this case alone.
    console.ClearEntries();
    fs::remove_all(folder);
    fs::create_directories(folder);
    Write(c.content);
    {
      Preferences prefs(folder.string());
      EXPECT_FALSE(prefs.HasKey("__GUID")) << c.name;
      EXPECT_EQ(Warnings(), 1) << c.name;
      ASSERT_FALSE(prefs.SetAsidePath().empty()) << c.name;
      EXPECT_EQ(Read(prefs.SetAsidePath()), c.content) << c.name;
      // The bad file is moved away, not copied, which leaves its name free for the next save.
      EXPECT_FALSE(fs::exists(File())) << c.name;
      prefs.SetString("fresh", "1");
    }
    Preferences again(folder.string());
    EXPECT_EQ(again.GetString("fresh"), "1") << c.name;
    // The count is still 1: the file written by the first store loads cleanly, so reopening adds
    // no warning.
    EXPECT_EQ(Warnings(), 1) << c.name;
  }
}

// A file nested far past the house depth cap is refused by the capped parse
// before anything walks it, and kept aside like any unreadable file.
TEST_F(PreferencesTest, DeeplyNestedFileIsKeptAside) {
  const std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  Write(deep);
  Preferences prefs(folder.string());
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_EQ(Warnings(), 1);
  bool told = false;
  // Looks for the reason in the warning text, since any other load failure would also produce one
  // warning.
  for (auto& e : console.Entries()) told |= e.type == LogType::Warning && e.text.find("nested deeper") != std::string::npos;
  EXPECT_TRUE(told);
  ASSERT_FALSE(prefs.SetAsidePath().empty());
  EXPECT_EQ(Read(prefs.SetAsidePath()), deep);
}

TEST_F(PreferencesTest, SecondCorruptionDoesNotOverwriteTheFirstKeptFile) {
  Write("garbage one");
  { Preferences p(folder.string()); }
  Write("garbage two");
  Preferences p(folder.string());
  // Kept files are numbered, so a later failure takes the next number instead of replacing what
  // was saved earlier.
  EXPECT_EQ(Read(File() + ".corrupt-1"), "garbage one");
  EXPECT_EQ(Read(File() + ".corrupt-2"), "garbage two");
}

TEST_F(PreferencesTest, FileIsWrittenInInsertionOrder) {
  {
    Preferences prefs(folder.string());
    prefs.SetString("z", "1");
    prefs.SetInt("a", 2);
  }
  const std::string text = Read(File());
  // "z" is set first; sorted keys would put "a" ahead of it.
  EXPECT_LT(text.find("\"z\""), text.find("\"a\""));
}

TEST_F(PreferencesTest, FacadeOverTheCurrentStore) {
  // With no current store, getters return the default and setters do nothing instead of failing.
  EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");  // no current store
  PlayerPrefs::SetString("k", "ignored");
  {
    Preferences prefs(folder.string());
    Preferences::SetCurrent(&prefs);
    PlayerPrefs::SetString("k", "v");
    PlayerPrefs::SetInt("n", 5);
    PlayerPrefs::SetFloat("f", 2.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(PlayerPrefs::GetInt("n"), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.5f);
    PlayerPrefs::DeleteKey("n");
    EXPECT_FALSE(PlayerPrefs::HasKey("n"));
    PlayerPrefs::Save();
    EXPECT_TRUE(fs::exists(File()));
  }
  // Nothing reset the current store explicitly: its destructor did, so the front never holds a
  // dangling pointer. The saved file still contains "k", but without a store the key reads as
  // absent.
  EXPECT_EQ(Preferences::Current(), nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

TEST_F(PreferencesTest, SavesFromSeveralThreadsAllSucceed) {
  {
    Preferences prefs(folder.string());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&prefs, t] {
        // Each thread owns one key but all save the same file. For thread 0 the lengths run 0, 37,
        // 74 up to 185 and then fall to 22, so a shorter save can follow a longer one.
        for (int i = 0; i < 25; ++i) {
          // Lengths differ between saves, so overlapping writes would leave a mixed file.
          prefs.SetString("k" + std::to_string(t), std::string(static_cast<size_t>((i * 37 + t * 11) % 200), 'x'));
          EXPECT_TRUE(prefs.Save());
        }
      });
    }
    // All threads must finish before the scope ends, because they use the store by reference.
    for (auto& th : threads) th.join();
  }
  int errors = 0;
  for (auto& e : console.Entries()) errors += e.type == LogType::Error;
  EXPECT_EQ(errors, 0);
  Preferences again(folder.string());
  // An empty path means the final file was parsed and not set aside as corrupt.
  EXPECT_TRUE(again.SetAsidePath().empty());
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(again.HasKey("k" + std::to_string(t)));
}

TEST_F(PreferencesTest, TextThatIsNotUtf8IsSavedWithAWarning) {
  {
    Preferences prefs(folder.string());
    // 0xFF can never occur in UTF-8. The length 3 is passed explicitly and covers exactly the
    // three bytes.
    prefs.SetString("bytes", std::string("ok\xFF", 3));
    EXPECT_TRUE(prefs.Save());
  }
  EXPECT_EQ(Warnings(), 1);
  Preferences again(folder.string());
  EXPECT_EQ(again.GetString("bytes"), "ok\xEF\xBF\xBD");
}

TEST_F(PreferencesTest, UnwritableFolderReportsFailure) {
  // A regular file stands where a parent folder is needed, so the path below it cannot be created,
  // whatever the user's permissions.
  const fs::path blocker = folder / "blocker";
  std::ofstream(blocker) << "a file where the folder should be";
  Preferences prefs((blocker / "sub").string());
  prefs.SetInt("x", 1);
  EXPECT_FALSE(prefs.Save());
  int errors = 0;
  for (auto& e : console.Entries()) errors += e.type == LogType::Error;
  EXPECT_GE(errors, 1);
}

}  // namespace
}  // namespace engine

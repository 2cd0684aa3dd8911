/*
 * Drives StorageManager inside an engine fixture that stands in for the advertising platform, the
 * player prefs, the log and the data folder. The device-id tests configure an advertising answer,
 * run PrepareDeviceIDs until its callback fires, and compare the id in memory with the "__GUID"
 * pref and the log lines. Relaunch drops the ids held in memory but keeps the prefs, which is how
 * the tests tell the two stores apart. The later tests write real files and folders to check how
 * relative paths are resolved and refused.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "boot/data/data_errors.h"
#include "boot/storage/storage_manager.h"
#include "platform/engine/app/advertising.h"
#include "platform/engine/app/player_prefs.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;

constexpr const char* kAdid = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kStored = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Accepts only the 36-character form with hyphens at 8, 13, 18 and 23, that is groups of
// 8-4-4-4-12. Upper-case hex digits fail, so tests using this also pin the letter case.
bool IsGuidText(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters because isdigit has undefined behaviour for a negative char.
    if (hyphen ? s[i] != '-' : !(std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] >= 'a' && s[i] <= 'f')))
      return false;
  }
  return true;
}

class StorageManagerTest : public engine::testing::EngineFixture {
 protected:
  // Only sets up the platform's reply; nothing is requested until PrepareDeviceIDs runs, so call
  // this before Prepare. A non-empty error makes the manager ignore the id, even a well-formed
  // one.
  void Answer(const std::string& id, const std::string& error = "") {
    engine::Advertising::Configure({engine::Advertising::Mode::Answer, id, true, error});
  }
  // Runs the device-id procedure to its callback; the number of callbacks seen.
  int Prepare() {
    int calls = 0;
    StorageManager::PrepareDeviceIDs([&] { ++calls; });
    // The wait is bounded, so a platform that stays silent gives 0 instead of hanging the test. It
    // ends at the first callback, so a repeat on a later tick would not be counted.
    TickUntil([&] { return calls > 0; }, 5);
    return calls;
  }
  // Gives the position of the first plain Log entry containing the text, or -1. Errors and
  // exceptions are skipped but still take up a position, so two results can be compared to prove
  // which line came first.
  int LogIndex(const std::string& substring) const {
    auto logs = Logs();
    for (size_t i = 0; i < logs.size(); ++i)
      if (logs[i].type == LogType::Log && logs[i].text.find(substring) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(StorageManagerTest, FirstStartWithAnAdvertisingIdAdoptsIt) {
  Answer(kAdid);
  bool called = false;
  StorageManager::PrepareDeviceIDs([&] { called = true; });
  EXPECT_FALSE(called);  // the platform answers on a later drain of the main thread
  EXPECT_FALSE(StorageManager::isDeviceIdsPrepared());
  Tick();
  ASSERT_TRUE(called);
  EXPECT_TRUE(StorageManager::isDeviceIdsPrepared());
  EXPECT_EQ(StorageManager::UDID(), kAdid);
  EXPECT_EQ(StorageManager::ADID(), kAdid);
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), kAdid);
  const int from_adid = LogIndex(std::string("Read udid from adid:") + kAdid);
  const int created = LogIndex(std::string("create new udid ") + kAdid);
  // This has to hold before the order check: if the first line were missing, its -1 would let any
  // later line pass as "after" it.
  ASSERT_GE(from_adid, 0);
  EXPECT_GT(created, from_adid);
}

// Each of these answers must count as no advertising id and lead to a random one. The error and
// cannot-ask cases still carry kAdid, so the comparison with kAdid below shows that it was really
// ignored.
TEST_F(StorageManagerTest, WithoutAnAdvertisingIdTheDeviceIdIsRandom) {
  struct Case {
    const char* name;
    engine::Advertising::Settings answer;
  };
  const Case cases[] = {
      {"empty id", {engine::Advertising::Mode::Answer, "", true, ""}},
      {"all-zero id", {engine::Advertising::Mode::Answer, StorageManager::IOS_EMPTY_ADID, false, ""}},
      {"error", {engine::Advertising::Mode::Answer, kAdid, true, "not allowed"}},
      {"cannot ask", {engine::Advertising::Mode::CannotAsk, kAdid, true, ""}},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    // Both stores must be emptied between cases. With an id left in memory or in the prefs, the
    // next case would reuse it and no new one would be created.
    Relaunch();
    engine::PlayerPrefs::DeleteAll();
    engine::Advertising::Configure(c.answer);
    ASSERT_EQ(Prepare(), 1) << c.name;
    auto udid = StorageManager::UDID();
    ASSERT_TRUE(udid.has_value()) << c.name;
    EXPECT_TRUE(IsGuidText(*udid)) << c.name << ": " << *udid;
    EXPECT_NE(*udid, kAdid) << c.name;
    EXPECT_EQ(StorageManager::ADID(), std::nullopt) << c.name;
    EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), *udid) << c.name;
    EXPECT_EQ(LogIndex("Read udid from adid:"), -1) << c.name;
    EXPECT_GE(LogIndex("create new udid " + *udid), 0) << c.name;
    // insert reports false for a value already in the set, so this fails if two cases get the same
    // id.
    EXPECT_TRUE(seen.insert(*udid).second) << c.name;
  }
}

// No tick runs here, so the callback must come from inside PrepareDeviceIDs itself. Callers have
// to cope with both this and the delayed callback of a platform that answers.
TEST_F(StorageManagerTest, CannotAskCallsBackAtOnce) {
  engine::Advertising::Configure({engine::Advertising::Mode::CannotAsk, "", true, ""});
  bool called = false;
  StorageManager::PrepareDeviceIDs([&] { called = true; });
  EXPECT_TRUE(called);
}

// A stored id wins over the advertising id. A stored all-zero id counts as missing, so the
// advertising id is adopted and written over it.
TEST_F(StorageManagerTest, AStoredIdIsKeptAndAStoredZeroIdReplaced) {
  Answer(kAdid);
  engine::PlayerPrefs::SetString("__GUID", kStored);
  ASSERT_EQ(Prepare(), 1);
  EXPECT_EQ(StorageManager::UDID(), kStored);
  EXPECT_GE(LogIndex(std::string("Read udid from prefs:") + kStored), 0);

  // Without the relaunch the id from the first half would still be in memory and be used before
  // the changed pref was looked at.
  Relaunch();
  Answer(kAdid);
  engine::PlayerPrefs::SetString("__GUID", StorageManager::IOS_EMPTY_ADID);
  ASSERT_EQ(Prepare(), 1);
  EXPECT_EQ(StorageManager::UDID(), kAdid);
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), kAdid);
  EXPECT_GE(LogIndex("create new udid"), 0);
}

// Shows the order of lookup: memory first, then prefs, and an advertising id only when both have
// nothing. The first run gets an empty answer and so makes a random id, which later runs keep
// although kAdid is then on offer.
TEST_F(StorageManagerTest, TheIdSurvivesARelaunchAndASecondRunReadsMemory) {
  Answer("");
  ASSERT_EQ(Prepare(), 1);
  const std::string first = *StorageManager::UDID();
  Answer(kAdid);
  // Old lines go first, so the "from memory" line found below must come from the second run.
  ClearLogs();
  ASSERT_EQ(Prepare(), 1);
  EXPECT_EQ(StorageManager::UDID(), first);
  EXPECT_EQ(StorageManager::ADID(), kAdid);  // refreshed
  EXPECT_GE(LogIndex("Read udid from memory:" + first), 0);

  Relaunch();
  // The pref still holds the id at this point, but UDID stays empty until the procedure has run.
  EXPECT_EQ(StorageManager::UDID(), std::nullopt);
  Answer(kAdid);
  ASSERT_EQ(Prepare(), 1);
  EXPECT_EQ(StorageManager::UDID(), first);
  EXPECT_GE(LogIndex("Read udid from prefs:" + first), 0);
}

// Prepare returns 0 here because its wait runs out. The request count of 1 shows that the passing
// ticks do not ask the platform again.
TEST_F(StorageManagerTest, APlatformThatNeverAnswersHoldsTheProcedure) {
  engine::Advertising::Configure({engine::Advertising::Mode::NeverAnswer, kAdid, true, ""});
  EXPECT_EQ(Prepare(), 0);
  EXPECT_FALSE(StorageManager::isDeviceIdsPrepared());
  EXPECT_EQ(engine::Advertising::RequestCount(), 1);
}

// UpdateUDIDTo returns true only when it changes the id. An empty or all-zero id is refused with
// an error, and the current id again is just false; in these cases memory and pref keep their
// value.
TEST_F(StorageManagerTest, UpdateSaveAndGenerate) {
  EXPECT_FALSE(StorageManager::UpdateUDIDTo(""));
  ExpectLog(LogType::Error, "Can not update UDID to empty :");
  EXPECT_TRUE(StorageManager::UpdateUDIDTo(kStored));
  EXPECT_EQ(StorageManager::UDID(), kStored);
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), kStored);
  EXPECT_FALSE(StorageManager::UpdateUDIDTo(kStored));
  EXPECT_FALSE(StorageManager::UpdateUDIDTo(StorageManager::IOS_EMPTY_ADID));  // the all-zero id is none
  ExpectLog(LogType::Error, std::string("Can not update UDID to empty :") + StorageManager::IOS_EMPTY_ADID);
  EXPECT_EQ(StorageManager::UDID(), kStored);
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), kStored);

  StorageManager::SaveUDIDToPrefs("");
  ExpectLog(LogType::Error, "can not save empty udid to prefs");
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), kStored);

  // Generating does not look for an existing id: it replaces kStored both in memory and in the
  // prefs.
  const std::string fresh = StorageManager::GenerateRandomUDIDToPrefs();
  EXPECT_TRUE(IsGuidText(fresh));
  EXPECT_EQ(StorageManager::UDID(), fresh);
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), fresh);
  Relaunch();
  EXPECT_EQ(engine::PlayerPrefs::GetString("__GUID"), fresh);  // saved at once
}

TEST_F(StorageManagerTest, NewGuidsAreRandomVersionFourTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    // Odd rounds use one generator and even rounds the other. They share one set, so a clash
    // between the two would show as well.
    const std::string g = i % 2 ? StorageManager::CreateNewGuid() : StorageManager::CreateNewUUID();
    ASSERT_TRUE(IsGuidText(g)) << g;
    // In "xxxxxxxx-xxxx-4xxx-yxxx" index 14 is the version digit and index 19 the variant digit,
    // which must be 8, 9, a or b.
    EXPECT_EQ(g[14], '4') << g;
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 64u);
}

// The zero id is recognised with and without hyphens, while a single non-zero digit makes it a
// real id.
TEST_F(StorageManagerTest, ZeroIds) {
  for (const char* id : {"", "00000000-0000-0000-0000-000000000000", "00000000000000000000000000000000"})
    EXPECT_TRUE(StorageManager::IsEmptyId(id)) << id;
  for (const char* id : {kAdid, "00000000-0000-0000-0000-000000000001"}) EXPECT_FALSE(StorageManager::IsEmptyId(id)) << id;
}

TEST_F(StorageManagerTest, FilesLiveBelowTheRoot) {
  EXPECT_EQ(StorageManager::Root(), config().persistent_data_path);
  EXPECT_EQ(StorageManager::GetFullPath("a/b.bin"), config().persistent_data_path + "/a/b.bin");
  // The result tells whether the folder was there before the call, so creating it gives false. A
  // failure gives false too, hence the separate directory check.
  EXPECT_FALSE(StorageManager::ExistOrCreateDir("a"));  // created now
  EXPECT_TRUE(fs::is_directory(config().persistent_data_path + "/a"));
  EXPECT_TRUE(StorageManager::ExistOrCreateDir("a"));
  EXPECT_TRUE(StorageManager::ExistOrCreateRoot());

  EXPECT_FALSE(StorageManager::ExistFile("a/b.bin"));
  StorageManager::WriteAllBytes("a/b.bin", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_TRUE(StorageManager::ExistFile("a/b.bin"));
  // Dots that stay inside the root are resolved, so this hits the same file. It also replaces the
  // content: three bytes become one.
  StorageManager::WriteAllBytes("a/../a/./b.bin", std::vector<std::uint8_t>{9});
  EXPECT_EQ(ReadFile(StorageManager::GetFullPath("a/b.bin")), "\x09");
  // Writing does not create missing parent folders; the caller must do that first.
  EXPECT_THROW(StorageManager::WriteAllBytes("missing/b.bin", std::vector<std::uint8_t>{1}),
               boot::DirectoryNotFoundError);

  StorageManager::SetRoot(TempDir() + "/other");
  // SetRoot only changes the path. The folder appears with this call, which therefore returns
  // false.
  EXPECT_FALSE(StorageManager::ExistOrCreateRoot());
  EXPECT_TRUE(fs::is_directory(TempDir() + "/other"));
}

// What counts is the depth reached on the way: "a/b/../../../x" goes 1, 2, 1, 0 and then above the
// root. Asking for the full path or writing throws, while the two Exist calls log an error and
// return false.
TEST_F(StorageManagerTest, PathsThatLeaveTheRootAreRefused) {
  for (const char* path : {"..", "../x", "a/../../x", "./../x", "a/b/../../../x"}) {
    EXPECT_THROW(StorageManager::GetFullPath(path), engine::ArgumentError) << path;
    EXPECT_FALSE(StorageManager::ExistFile(path)) << path;
    EXPECT_THROW(StorageManager::WriteAllBytes(path, std::vector<std::uint8_t>{1}), engine::ArgumentError) << path;
    EXPECT_FALSE(StorageManager::ExistOrCreateDir(path)) << path;
  }
  ExpectLog(LogType::Error, "leads out of the storage root");
  EXPECT_FALSE(fs::exists(TempDir() + "/x"));
}

// Here false means failure: a file sits where the folder should be, a parent is a file, or the
// path is empty. The errors are logged as exceptions and do not reach the caller.
TEST_F(StorageManagerTest, FolderCreationFailuresAreLoggedAsFalse) {
  WriteFile(config().persistent_data_path + "/file", "x");
  EXPECT_FALSE(StorageManager::ExistOrCreateDirAbsolutely(config().persistent_data_path + "/file"));
  EXPECT_FALSE(StorageManager::ExistOrCreateDirAbsolutely(config().persistent_data_path + "/file/sub"));
  EXPECT_FALSE(StorageManager::ExistOrCreateDirAbsolutely(""));
  ExpectLog(LogType::Exception, "Could not create the folder");
  ExpectLog(LogType::Exception, "Empty or illegal path name.");
}

}  // namespace

/*
 * Writes small language tables into the fixture's resources, loads them through Localize and
 * checks lookups, fallbacks, formatting, logged messages and script registration. Loaded modules
 * and settings are static state behind Localize, so the order of loads inside a test decides which
 * module answers a lookup that names none. LocalizeTest covers loads that finish within the call.
 * LocalizeAsyncTest installs its own decoder clock so that a load spreads over several frames,
 * which the tests drive with Tick or TickUntil.
 */
#include "l10n/localize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "l10n/decoder_impl.h"
#include "l10n/l10n_types.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/testing/engine_fixture.h"

namespace ULocalization {
namespace {

class LocalizeTest : public engine::testing::EngineFixture {
 protected:
  // Puts the language row in front of the given rows: path "en/ui.csv", language "en" and rows
  // "hello,Hello" give a file of "language,en" followed by "hello,Hello". A table without that row
  // fails to decode, as ErrorsEndTheLoadWithoutCompletion shows.
  void Table(const std::string& path, const std::string& language, const std::string& rows) {
    WriteFile(ResourcePath(path), "language," + language + "\n" + rows);
  }
  // A loader over the resources that counts its calls.
  Loader Counting() {
    // Each path is passed on to DefaultLoader, so the tables still come from the resources. The
    // lambda holds this, so the loader must not be called after the fixture is gone.
    return Loader::Keyed(this, [this](std::string path) {
      ++loads;
      return Localize::DefaultLoader(path);
    });
  }
  // Starts at 0 in each test, because gtest builds a new fixture object for every one.
  int loads = 0;
};

TEST_F(LocalizeTest, LoadsMainAndFallbackThroughResources) {
  Table("en/ui.csv", "en", "hello,Hello\n");
  // The key only_fr exists in the fallback table alone, so finding it proves that the lookup went
  // past the main language.
  Table("fr/ui.csv", "fr", "hello,Bonjour\nonly_fr,Seulement\n");
  auto module = Localize::Load("ui", "csv", "en", {"fr"});
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->moduleName(), "ui");
  EXPECT_EQ(module->mainLanguage(), "en");
  EXPECT_EQ(Localize::GetValue("hello"), "Hello");
  EXPECT_EQ(Localize::GetValue("ui", "only_fr"), "Seulement");
  // The key list covers the main language and leaves out only_fr, although GetValue can reach it.
  EXPECT_EQ(module->GetAllKeys(), (std::vector<std::string>{"hello"}));
  EXPECT_TRUE(Localize::ExistModule("ui"));
  EXPECT_EQ(Localize::GetModule("ui"), module);
  EXPECT_EQ(Localize::GetModule("nope"), nullptr);
  EXPECT_EQ(Localize::supportFormats(), (std::vector<std::string>{"json", "csv"}));
}

TEST_F(LocalizeTest, MissingTablesWarn) {
  Table("en/ui.csv", "en", "hello,Hello\n");
  // No French table exists here. A missing fallback is logged and skipped, and the module is left
  // with its English collection.
  auto module = Localize::Load("ui", "csv", "en", {"fr"});
  ExpectLog(engine::LogType::Warning, "[Localize] Load failed:fr/ui.csv");
  ExpectLog(engine::LogType::Error, "Resources.Load(fr/ui) is null");
  EXPECT_EQ(module->Collections().size(), 1u);

  Table("fr/shop.csv", "fr", "buy,Acheter\n");
  // With en/shop.csv absent, the first table that does load, the French one, supplies the main
  // language.
  auto shop = Localize::Load("shop", "csv", "en", {"fr"});
  EXPECT_EQ(shop->mainLanguage(), "fr");

  // When neither the main language nor a fallback can be read there is nothing to build a module
  // from, so Load throws and registers no module.
  try {
    Localize::Load("none", "csv", "en", {});
    ADD_FAILURE();
  } catch (const engine::Exception& e) {
    EXPECT_EQ(e.Message(), "All fallback string collection is null!");
  }
  EXPECT_FALSE(Localize::ExistModule("none"));
  EXPECT_THROW(Localize::Load("ui", "xml", "en", {}), engine::Exception);
}

TEST_F(LocalizeTest, ReloadKeepsOrderAndSkipsSameLanguage) {
  Table("en/a.csv", "en", "k,A-en\n");
  Table("fr/a.csv", "fr", "k,A-fr\n");
  Table("en/b.csv", "en", "k,B-en\n");
  // Each module has one table and no fallbacks, so the two loads cost two loader calls.
  Localize::Load("a", "csv", "en", {}, Counting());
  Localize::Load("b", "csv", "en", {}, Counting());
  EXPECT_EQ(loads, 2);
  // Asking for the language that is already loaded returns without calling the loader, so the
  // count stays at 2.
  auto same = Localize::Load("a", "csv", "en", {}, Counting());
  EXPECT_EQ(loads, 2);
  // A different language is read anew and gives a new module object under the same name, while the
  // caller's old pointer still refers to the earlier one.
  auto again = Localize::Load("a", "csv", "fr", {}, Counting());
  EXPECT_EQ(loads, 3);
  EXPECT_NE(same, again);
  // The reloaded module keeps its first place instead of moving behind "b". That matters because
  // lookups without a module name follow this order.
  EXPECT_EQ(Localize::GetModuleNames(), (std::vector<std::string>{"a", "b"}));
  const std::string* module = nullptr;
  // Both modules hold "k". The first in order answers, and the pointer is set to the name of the
  // module that did.
  EXPECT_EQ(Localize::GetValue("k", module), "A-fr");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(*module, "a");
  Localize::UnloadAll();
  EXPECT_TRUE(Localize::GetModuleNames().empty());
}

TEST_F(LocalizeTest, LookupMissesAndDebugWarnings) {
  Table("en/ui.csv", "en", "a,1\n");
  Table("fr/ui.csv", "fr", "b,2\n");
  Localize::Load("ui", "csv", "en", {"fr"});
  Localize::set_debug(true);
  // The key b is in the French table alone, so debug mode logs one warning for the English miss
  // before the fallback returns "2".
  EXPECT_EQ(Localize::GetValue("ui", "b"), "2");
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "Can not find key = b,Try fallback..."), 1);
  EXPECT_EQ(Localize::GetValue("ui", "c"), "");
  EXPECT_EQ(CountLogs(engine::LogType::Warning, "Finally Can not find key = c,return empty)"), 1);
  Localize::set_debug(false);
  // Drops the debug warnings so that the expectations below match new messages. Those misses are
  // logged even with debug off.
  ClearLogs();

  EXPECT_EQ(Localize::GetValue("zzz"), "");
  ExpectLog(engine::LogType::Warning, "[Localization] Can't find key :zzz");
  EXPECT_EQ(Localize::GetValue("nomodule", "a"), "");
  ExpectLog(engine::LogType::Warning, "[Localization]Can't find module named:nomodule");
  // Both outputs start with something other than their miss values, so the checks below prove that
  // a failed lookup overwrites them: "x" becomes empty and the pointer becomes null.
  std::string_view v = "x";
  const std::string* m = &Localize::defaultModuleFile();
  EXPECT_FALSE(Localize::TryGetValue("zzz", v, m));
  EXPECT_EQ(v, "");
  EXPECT_EQ(m, nullptr);
  // An empty key counts as a miss and does not throw.
  EXPECT_FALSE(Localize::TryGetValue("", v, m));
}

TEST_F(LocalizeTest, GetValueFormat) {
  // The last two patterns are quoted because they contain commas, which would otherwise split the
  // CSV field.
  Table("en/ui.csv", "en", "wave,Wave {0}\nwide,\"{0,99999999}\"\nplain,\"{0} and {1,3:F1}\"\n");
  Localize::Load("ui", "csv", "en", {});
  const engine::Value args[] = {engine::Value(int32_t{3}), engine::Value(2.25)};
  // F1 turns 2.25 into 2.3, half away from zero. The width of 3 is already filled, so no padding
  // appears.
  EXPECT_EQ(Localize::GetValueFormat("plain", args), "3 and 2.3");
  EXPECT_EQ(Localize::GetValueFormat("ui", "wave", std::span(args, 1)), "Wave 3");
  // The pattern needs argument 0 and gets none. The format error is caught inside, logged together
  // with the pattern, and the caller receives an empty string.
  EXPECT_EQ(Localize::GetValueFormat("wave", {}), "");
  ExpectLog(engine::LogType::Exception, "FormatException");
  ExpectLog(engine::LogType::Error, "Wave {0}");
  // A width this large is refused as a format error instead of producing a huge padded string.
  EXPECT_EQ(Localize::GetValueFormat("wide", args), "");
  ExpectLog(engine::LogType::Error, "{0,99999999}");
  EXPECT_EQ(Localize::GetValueFormat("other", "wave", args), "");
  ExpectLog(engine::LogType::Warning, "[Localization]Can't find module named:other");
}

TEST_F(LocalizeTest, SettingsAndReset) {
  EXPECT_EQ(Localize::defaultModuleFile(), "default.json");
  EXPECT_EQ(Localize::defaultModuleName(), "default");
  // The module name is the file name without its directory and last extension, so the inner dot of
  // "strings.v2" stays.
  Localize::set_defaultModuleFile("Config/strings.v2.csv");
  EXPECT_EQ(Localize::defaultModuleName(), "strings.v2");
  Relaunch();
  EXPECT_EQ(Localize::defaultModuleFile(), "default.json");
  EXPECT_FALSE(Localize::debug());
}

TEST_F(LocalizeTest, JsonTables) {
  // In JSON the language is a member of the same object as the keys, in place of the CSV language
  // row.
  WriteFile(ResourcePath("en/cfg.json"), R"({"language":"en","title":"Lanterns"})");
  Localize::Load("cfg", "json", "en", {});
  EXPECT_EQ(Localize::GetValue("cfg", "title"), "Lanterns");
}

// ---- over frames ----

class LocalizeAsyncTest : public LocalizeTest {
 protected:
  void SetUp() override {
    LocalizeTest::SetUp();
    // Each reading of the clock moves it 10 ms: a step yields after about five records.
    DecoderImpl::SetClock([this] { return (clock_ticks++) * 0.01; });
  }
  // Counts readings, so the clock gives 0, 0.01, 0.02 and so on, and step lengths do not depend on
  // the machine's speed.
  int clock_ticks = 0;
};

TEST_F(LocalizeAsyncTest, ProgressRisesOverThreeTables) {
  // Twenty records at about five per step make some four steps for each table, so three tables
  // need well over three frames.
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "key" + std::to_string(i) + ",v\n";
  Table("en/ui.csv", "en", rows);
  Table("fr/ui.csv", "fr", rows);
  Table("de/ui.csv", "de", rows);
  std::vector<float> progress;
  std::shared_ptr<LocalizeModule> done;
  Localize::LoadAsync("ui", "csv", "en", {"fr", "de"}, nullptr,
                      LoadProgress::Keyed(this, [&](float p) { progress.push_back(p); }),
                      LoadCompleted::Keyed(this, [&](std::shared_ptr<LocalizeModule> m) { done = m; }));
  ExpectLog(engine::LogType::Log, "[Localize] LoadAsync, mainLan = en");
  // LoadAsync has returned but no frame has run yet, so nothing may have completed.
  EXPECT_EQ(done, nullptr);
  // The cap ends the loop if the load never completes, and the assertion after it then fails the
  // test instead of hanging it.
  int frames = 0;
  while (!done && frames < 100) Tick(), ++frames;
  ASSERT_NE(done, nullptr);
  EXPECT_GT(frames, 3);
  EXPECT_EQ(done->Collections().size(), 3u);
  EXPECT_EQ(Localize::GetModule("ui"), done);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0.0f);
  EXPECT_EQ(progress.back(), 1.0f);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  // Each finished table adds a third. The search compares floats exactly, so the load must report
  // exactly these values at the table boundaries.
  for (float boundary : {1.0f / 3.0f, 2.0f / 3.0f}) {
    EXPECT_NE(std::find(progress.begin(), progress.end(), boundary), progress.end()) << boundary;
  }
  // The routine runs on a scene object that the load creates when needed.
  EXPECT_EQ(engine::SceneObject::Find("LocalizeComp") != nullptr, true);
}

TEST_F(LocalizeAsyncTest, ErrorsEndTheLoadWithoutCompletion) {
  Table("en/ui.csv", "en", "a,1\n");
  // The first row is not the language row, so decoding this table raises the error expected below.
  WriteFile(ResourcePath("fr/ui.csv"), "version,1\nb,2\n");
  // Loads a module first, so the test can show that a failed reload leaves it in place.
  Localize::Load("ui", "csv", "en", {});
  auto before = Localize::GetModule("ui");
  bool completed = false;
  // No German table exists, so the load goes on to the French one and fails there. The error is
  // logged from the routine, not thrown to this caller.
  Localize::LoadAsync("ui", "csv", "de", {"fr"}, nullptr, nullptr,
                      LoadCompleted::Keyed(this, [&](std::shared_ptr<LocalizeModule>) { completed = true; }));
  Tick(5);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Localize::GetModule("ui"), before);
  ExpectLog(engine::LogType::Exception, "language mush be set in localize files!");
  AllowUnexpectedExceptions();

  // A null completion callback is refused in the call itself, before any routine starts, even
  // though English is already loaded.
  EXPECT_THROW(Localize::LoadAsync("ui", "csv", "en", {}, nullptr, nullptr, nullptr), engine::ArgumentNullError);
  // JSON works with Load, but the asynchronous path has no decoder for it. The error is logged and
  // completion is not called.
  Localize::LoadAsync("ui", "json", "en", {}, nullptr, nullptr,
                      LoadCompleted::Keyed(this, [&](std::shared_ptr<LocalizeModule>) { completed = true; }));
  Tick();
  EXPECT_FALSE(completed);
  ExpectLog(engine::LogType::Exception, "no decoder for format : json");
}

TEST_F(LocalizeAsyncTest, SameLanguageCompletesAtOnceAndLastLoadWins) {
  std::string rows;
  for (int i = 0; i < 30; ++i) rows += "k" + std::to_string(i) + ",v\n";
  Table("en/ui.csv", "en", rows);
  Table("fr/ui.csv", "fr", "k0,court\n");
  std::vector<std::string> finished;
  // The tag is captured by copy because the callback runs after record has returned, while
  // finished outlives every load in this test.
  auto record = [&](std::string tag) {
    return LoadCompleted::Keyed(this, static_cast<uint64_t>(finished.size() + tag.size()),
                                [&finished, tag](std::shared_ptr<LocalizeModule>) { finished.push_back(tag); });
  };
  Localize::LoadAsync("ui", "csv", "en", {}, nullptr, nullptr, record("en"));  // long
  Localize::LoadAsync("ui", "csv", "fr", {}, nullptr, nullptr, record("fr"));  // short
  TickUntil([&] { return finished.size() == 2; }, 100);
  // The loads overlap: thirty records take several steps and one record takes far fewer, so the
  // load started second finishes first.
  EXPECT_EQ(finished, (std::vector<std::string>{"fr", "en"}));
  // A module is installed when its load completes, so the later finisher, English, replaces French
  // regardless of the starting order.
  EXPECT_EQ(Localize::GetModule("ui")->mainLanguage(), "en");
  Localize::LoadAsync("ui", "csv", "en", {}, nullptr, nullptr, record("again"));
  EXPECT_EQ(finished.back(), "again");  // no reading, at once
}

TEST_F(LocalizeAsyncTest, HostIsRemadeAfterDestroy) {
  LocalizeComp* first = LocalizeComp::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LocalizeComp::Instance(), first);
  // From here first points to a destroyed component and must not be used. A frame runs before
  // Instance is asked for a new host.
  engine::Destroy(first->GetSceneObject());
  Tick();
  LocalizeComp* second = LocalizeComp::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetSceneObject()->Name(), "LocalizeComp");
}

TEST_F(LocalizeTest, TypesAreRegisteredForScripts) {
  RegisterLocalizationTypes();
  const engine::TypeInfo* t = engine::TypeRegistry::Find("ULocalization.Localize");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->FindMethods("GetValueFormat").empty());
  EXPECT_NE(t->FindProperty("debug"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("ULocalization.Loader"), nullptr);
  const engine::TypeInfo* m = engine::TypeRegistry::Find("ULocalization.LocalizeModule");
  ASSERT_NE(m, nullptr);
  // Get is deliberately expected to be absent from the script-visible methods of LocalizeModule.
  EXPECT_TRUE(m->FindMethods("Get").empty());
}

}  // namespace
}  // namespace ULocalization

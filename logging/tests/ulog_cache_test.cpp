/*
 * Exercises the bounded log cache and the on-screen console that displays it. Cache tests feed
 * entries in directly or through engine::Debug, then read them back by index, where 0 is the
 * oldest. Console tests create the component, advance frames with Tick, and inspect the draw
 * records each frame leaves behind; clicks are aimed at the rectangles of those records. The
 * cache, the screen size and the event system hook are static state shared between the console and
 * the tests, so the order of setup, frame and check matters throughout.
 */
#include <gtest/gtest.h>

#include <thread>

#include "logging/tests/test_support.h"
#include "logging/ulog/ulog_cache.h"
#include "logging/ulog/ulog_runtime_gui.h"
#include "logging/ulog/ulog_util.h"
#include "platform/engine/app/application.h"
#include "platform/engine/app/screen.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/objects/scene_object.h"

using ULog::ULogCache;
using engine::LogType;

namespace {

class ULogCacheTest : public logtest::LoggingFixture {};

TEST_F(ULogCacheTest, HoldsTheLast501) {
  // The capacity is 501, so 600 entries push out the first 99 and index 0 becomes m99. Conditions
  // and stack traces must move together.
  for (int i = 0; i < 600; ++i) ULogCache::OnReceiveLog("m" + std::to_string(i), "s" + std::to_string(i), LogType::Log);
  ASSERT_EQ(ULogCache::Count(), 501);
  EXPECT_EQ(ULogCache::GetCondition(0), "m99");
  EXPECT_EQ(ULogCache::GetStackTraces(0), "s99");
  EXPECT_EQ(ULogCache::GetCondition(500), "m599");
  EXPECT_THROW(ULogCache::GetCondition(501), engine::ArgumentOutOfRangeError);
}

// With errors kept, a full cache evicts the oldest entry that is not an error. Of 610 entries, the
// 10 errors stay in front and leave room for 491 plain ones: 600 - 491 = 109, so m109 follows e9.
TEST_F(ULogCacheTest, KeepErrorLogDropsFromTheMiddle) {
  ULogCache::SetKeepErrorLog(true);
  // Alternates the two kinds, since Exception entries have to be retained just like Error ones.
  for (int i = 0; i < 10; ++i) ULogCache::OnReceiveLog("e" + std::to_string(i), "", i % 2 ? LogType::Exception : LogType::Error);
  for (int i = 0; i < 600; ++i) ULogCache::OnReceiveLog("m" + std::to_string(i), "", LogType::Log);
  ASSERT_EQ(ULogCache::Count(), 501);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ULogCache::GetCondition(i), "e" + std::to_string(i));
  EXPECT_EQ(ULogCache::GetCondition(10), "m109");
  EXPECT_EQ(ULogCache::GetCondition(500), "m599");
}

TEST_F(ULogCacheTest, FlagsClearAndDump) {
  ULogCache::OnReceiveLog("boom", "at x", LogType::Exception);
  // An Exception entry does not raise hasError; it takes an entry of type Error.
  EXPECT_FALSE(ULogCache::hasError());
  ULogCache::OnReceiveLog("careful", "at y", LogType::Warning);
  EXPECT_TRUE(ULogCache::hasWarning());
  ULogCache::OnReceiveLog("bad", "at z", LogType::Error);
  EXPECT_TRUE(ULogCache::hasError());
  EXPECT_EQ(ULogCache::ToPlainText(), "[Exception]\nboom\nat x\n[Warning]\ncareful\nat y\n[Error]\nbad\nat z\n");
  const std::string path = ULogCache::SaveToFile();
  EXPECT_EQ(path, PersistentPath("logs/tarn_debug.log"));
  EXPECT_EQ(ReadFile(path), ULogCache::ToPlainText());
  // Clearing empties the entries and resets both flags but leaves the saved file alone, which is
  // why the first delete below still returns true.
  ULogCache::Clear();
  EXPECT_EQ(ULogCache::Count(), 0);
  EXPECT_FALSE(ULogCache::hasError());
  EXPECT_FALSE(ULogCache::hasWarning());
  ULogCache::OnReceiveLog("next", "its stack", LogType::Log);
  // A stack trace left over from before Clear would show up here as "at x".
  EXPECT_EQ(ULogCache::GetStackTraces(0), "its stack");
  EXPECT_TRUE(ULogCache::DeleteLogFileIfExists());
  EXPECT_FALSE(ULogCache::DeleteLogFileIfExists());
}

TEST_F(ULogCacheTest, EnableFollowsTheConsoleFromAnyThread) {
  // Enabling connects the cache to the engine's log output, so the Debug calls below arrive
  // without OnReceiveLog being called by the test.
  ULogCache::SetEnable(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Captures t by value, because the loop changes it while earlier threads are still running.
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) engine::Debug::LogWarning("w" + std::to_string(t));
    });
  }
  // Reads while the four writers are adding entries, so Snapshot has to cope with concurrent
  // changes.
  for (int i = 0; i < 50; ++i) (void)ULogCache::Snapshot();
  for (auto& th : threads) th.join();
  // The threads write 4 x 200 = 800 warnings, more than enough to fill the cache; the count is
  // exact only after the joins.
  EXPECT_EQ(ULogCache::Count(), 501);
  for (const auto& e : ULogCache::Snapshot()) {
    EXPECT_EQ(e->type, LogType::Warning);
    EXPECT_EQ(e->condition[0], 'w');
  }
  ULogCache::SetEnable(false);
  engine::Debug::Log("after");
  // Once disabled, the cache keeps its old entries but takes no new ones.
  EXPECT_NE(ULogCache::GetCondition(ULogCache::Count() - 1), "after");
}

TEST_F(ULogCacheTest, MailLinkGoesThroughOpenUrl) {
  ULog::ULogUtil::SendLogCacheByEmail("qa@example.com", "/data/logs/tarn_debug.log");
  auto urls = engine::Application::OpenedUrls();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "mailto:qa@example.com?subject=TarnClient&body=/data/logs/tarn_debug.log&attachment='/data/logs/tarn_debug.log'");
  // The percent sign is itself escaped, to %25, and é becomes its two UTF-8 bytes.
  EXPECT_EQ(ULog::ULogUtil::EscapeUriString("a b%é"), "a%20b%25%C3%A9");
}

class ConsoleGuiTest : public logtest::LoggingFixture {
 protected:
  ULog::ULogRuntimeGUI* MakeConsole() {
    auto* obj = engine::SceneObject::Create("ULogRuntimeGUI");
    auto* gui = obj->AddComponent<ULog::ULogRuntimeGUI>();
    // Runs one frame so that the console has drawn before a test looks for its buttons.
    Tick();
    return gui;
  }
  static std::vector<engine::GUIDrawRecord> Buttons(const std::string& text) {
    return engine::GUIRunner::Find(engine::GUIDrawRecord::Kind::Button, text);
  }
  // Clicks the centre of a drawn record (screen pixels, GUI origin top-left).
  void ClickRecord(const engine::GUIDrawRecord& r) {
    // Pointer positions count y from the bottom while draw records count it from the top, hence
    // the flip. At 854x480 the button {794, 450, 60, 30} is clicked at x 824 and y 480 - 465 = 15.
    const float h = static_cast<float>(engine::Screen::height());
    engine::Pointer::Click({r.rect.x + r.rect.width / 2, h - (r.rect.y + r.rect.height / 2)});
    Tick();
  }
};

TEST_F(ConsoleGuiTest, ButtonScalesFromTheReferenceScreen) {
  struct Case {
    int w, h;
    engine::Rect expected;
  };
  // The reference screen is 854x480 and each axis scales on its own. The 60x30 button doubles to
  // 120x60 at 1708x960, but at 427x480 only its width halves, giving 30x30 at x 427 - 30 = 397.
  for (auto c : {Case{854, 480, {794, 450, 60, 30}}, Case{1708, 960, {1588, 900, 120, 60}}, Case{427, 480, {397, 450, 30, 30}}}) {
    engine::Screen::SetResolution(c.w, c.h);
    auto* gui = MakeConsole();
    Tick();
    auto b = Buttons("Console");
    ASSERT_EQ(b.size(), 1u) << c.w;
    EXPECT_EQ(b[0].rect, c.expected) << c.w << "x" << c.h;
    // Without this the next round would find two Console buttons.
    engine::DestroyImmediate(gui->GetSceneObject());
  }
  // Every GUI matrix pushed for scaling must have been popped again, or later drawing would be
  // scaled too.
  EXPECT_EQ(ULog::ULogUtil::PushedMatrixCount(), 0);
}

TEST_F(ConsoleGuiTest, ConsoleButtonIsTintedByWhatArrived) {
  engine::Screen::SetResolution(854, 480);
  MakeConsole();
  EXPECT_EQ(Buttons("Console")[0].color, engine::Color::White());
  engine::Debug::LogWarning("careful");
  Tick();
  EXPECT_EQ(Buttons("Console")[0].color, engine::Color::Yellow());
  // The warning is still cached at this point, so this also shows that red takes precedence over
  // yellow.
  engine::Debug::LogError("bad");
  Tick();
  EXPECT_EQ(Buttons("Console")[0].color, engine::Color::Red());
}

TEST_F(ConsoleGuiTest, OpenListFilterSelectAndClear) {
  engine::Screen::SetResolution(1708, 960);
  auto* gui = MakeConsole();
  engine::Debug::Log("hello");
  engine::Debug::LogWarning("careful");
  engine::Debug::LogMessage(LogType::Exception, "boom", "at Boom()");
  ExpectLog(LogType::Exception, "boom");
  Tick();
  ClickRecord(Buttons("Console")[0]);
  ASSERT_TRUE(gui->isConsoleOpen());
  // Draws a frame with the console already open, so the records read below include the list.
  Tick();
  auto hello = Buttons("hello");
  ASSERT_EQ(hello.size(), 1u);
  EXPECT_EQ(hello[0].rect, engine::Rect(0, 60, 1708, 40));  // first item under the toolbar, doubled
  EXPECT_EQ(hello[0].contentColor, ULog::ULogRuntimeGUI::ColorLog);
  EXPECT_EQ(Buttons("boom")[0].contentColor, ULog::ULogRuntimeGUI::ColorError);

  // Warning toggle off: warnings vanish and the list scrolls to its end.
  auto toggles = [] {
    std::vector<engine::GUIDrawRecord> out;
    for (const auto& r : engine::GUIRunner::Records()) {
      if (r.kind == engine::GUIDrawRecord::Kind::Toggle) out.push_back(r);
    }
    return out;
  };
  ASSERT_EQ(toggles().size(), 3u);
  // Index 1 is the Warning toggle, as the IsSelected check below confirms.
  ClickRecord(toggles()[1]);
  Tick();
  EXPECT_TRUE(Buttons("careful").empty());
  EXPECT_FALSE(gui->tabs()->IsSelected(LogType::Warning));
  EXPECT_EQ(Buttons("boom").size(), 1u);  // exceptions stay under the Error toggle

  // Selecting an entry shows the detail panel and shrinks the list.
  ClickRecord(Buttons("boom")[0]);
  Tick();
  EXPECT_TRUE(gui->logDetailPanel()->enable());
  // The panel text is the condition, a line break and the stack trace.
  EXPECT_EQ(gui->logDetailPanel()->text, "boom\nat Boom()");
  EXPECT_EQ(engine::GUIRunner::Find(engine::GUIDrawRecord::Kind::Label, "boom\nat Boom()").size(), 1u);

  ClickRecord(Buttons("Clear")[0]);
  // Clear empties the shared cache, not just the list on screen.
  EXPECT_EQ(ULogCache::Count(), 0);
  EXPECT_EQ(ULog::ULogUtil::PushedMatrixCount(), 0);
}

TEST_F(ConsoleGuiTest, OnlyEntriesNearTheWindowAreLaidOut) {
  engine::Screen::SetResolution(854, 480);
  auto* gui = MakeConsole();
  for (int i = 0; i < 100; ++i) ULogCache::OnReceiveLog("item" + std::to_string(i), "", LogType::Log);
  gui->SetConsoleOpen(true);
  // Set before the first open frame, so the check further down proves that opening overrides this
  // offset.
  gui->logPanel()->SetScrollPosition({0, 0});
  Tick();
  const auto& rc = gui->logPanel()->renderConfig();
  // Opening scrolls to the end.
  EXPECT_GT(gui->logPanel()->scrollPosition().y, 0);
  gui->logPanel()->SetScrollPosition({0, 200});
  Tick();
  // Rows are 20 high, so an offset of 200 skips 200 / 20 = 10 of them. The end index is exclusive:
  // rows 10 to 32 are laid out, 23 in all, and blank space of 2000 - 200 - 460 = 1340 stands in
  // for the rest.
  EXPECT_EQ(rc.renderStartIndex, 10);
  EXPECT_EQ(rc.preHeight, 200);
  EXPECT_EQ(rc.renderEndIndex, 33);
  EXPECT_EQ(rc.postHeight, 20 * 100 - 200 - 20 * 23);
  EXPECT_TRUE(Buttons("item5").empty());
  EXPECT_EQ(Buttons("item10").size(), 1u);
}

TEST_F(ConsoleGuiTest, AWindowPastTheEndLaysOutNoMoreThanTheShownEntries) {
  engine::Screen::SetResolution(854, 480);
  auto* gui = MakeConsole();
  ULogCache::OnReceiveLog("first warning", "", LogType::Warning);
  // The total of 402 entries stays below the cache limit, so the first warning is not evicted.
  for (int i = 0; i < 400; ++i) ULogCache::OnReceiveLog("log" + std::to_string(i), "", LogType::Log);
  ULogCache::OnReceiveLog("last warning", "", LogType::Warning);
  gui->SetConsoleOpen(true);
  Tick(2);
  // Hiding the Log kind leaves two entries, far above the old scroll offset.
  auto log_toggle = engine::GUIRunner::Find(engine::GUIDrawRecord::Kind::Toggle, "Log");
  ASSERT_EQ(log_toggle.size(), 1u);
  ClickRecord(log_toggle[0]);
  // Checked from the very frame of the click, because the stale scroll offset matters before the
  // list has settled.
  for (int frame = 0; frame < 3; ++frame) {
    const auto& rc = gui->logPanel()->renderConfig();
    const size_t drawn = Buttons("first warning").size() + Buttons("last warning").size();
    // Blank space plus drawn rows must equal the content height, here 2 x 20 = 40, whether or not
    // the warnings are drawn in that frame.
    EXPECT_EQ(rc.preHeight + rc.postHeight + 20.0f * static_cast<float>(drawn), 40.0f) << "frame " << frame;
    EXPECT_LE(rc.renderEndIndex - rc.renderStartIndex, 401) << "frame " << frame;
    Tick();
  }
  EXPECT_EQ(Buttons("first warning").size(), 1u);
  EXPECT_EQ(Buttons("last warning").size(), 1u);
}

TEST_F(ConsoleGuiTest, TheDetailShowsThePressedEntryWhileMessagesArrive) {
  engine::Screen::SetResolution(854, 480);
  auto* gui = MakeConsole();
  // Exactly 501 entries, so the cache is full and one more message evicts e0.
  for (int i = 0; i <= 500; ++i) ULogCache::OnReceiveLog("e" + std::to_string(i), "at " + std::to_string(i), LogType::Log);
  gui->SetConsoleOpen(true);
  Tick();
  gui->logPanel()->SetScrollPosition({0, 0});
  Tick(2);
  // Another thread logs at the moment the press is handled: the full cache drops its oldest entry.
  auto select = gui->logPanel()->onLogSelect;
  // Wraps the original handler, held in select as a copy. When it runs, index 0 of the live cache
  // is already e1, so the panel must resolve the index against the entries that were drawn, not
  // the cache.
  gui->logPanel()->onLogSelect = [select](int index) {
    ULogCache::OnReceiveLog("late", "", LogType::Log);
    select(index);
  };
  ASSERT_EQ(Buttons("e0").size(), 1u);
  ClickRecord(Buttons("e0")[0]);
  EXPECT_TRUE(gui->logDetailPanel()->enable());
  EXPECT_EQ(gui->logDetailPanel()->text, "e0\nat 0");
}

TEST_F(ConsoleGuiTest, DraggingInsideTheListScrollsIt) {
  engine::Screen::SetResolution(1708, 960);
  auto* gui = MakeConsole();
  for (int i = 0; i < 100; ++i) ULogCache::OnReceiveLog("item" + std::to_string(i), "", LogType::Log);
  gui->SetConsoleOpen(true);
  Tick();
  gui->logPanel()->SetScrollPosition({0, 100});
  engine::Pointer::BeginTouch(0, {400, 500});
  // Lets the console see where the touch began before it moves; the drag is measured from there.
  Tick();
  engine::Pointer::MoveTouch(0, {400, 540});
  Tick();
  EXPECT_FLOAT_EQ(gui->logPanel()->scrollPosition().y, 120);  // 40 px at scale 2
  engine::Pointer::EndTouch(0);
  Tick();
}

}  // namespace

namespace {

class ConsoleStateTest : public logtest::LoggingFixture {};

class FakeEventSystem : public engine::Behaviour {};

TEST_F(ConsoleStateTest, OpeningSwitchesTheEventSystemOffAndClosingBackOn) {
  auto* es = engine::SceneObject::Create("EventSystem")->AddComponent<FakeEventSystem>();
  ULog::ULogRuntimeGUI::FindEventSystem = [es] { return es; };
  auto* gui = engine::SceneObject::Create("Console")->AddComponent<ULog::ULogRuntimeGUI>();
  Tick();
  gui->SetConsoleOpen(true);
  EXPECT_FALSE(es->Enabled());
  // Opening an open console must change nothing, so that the single close below is enough to
  // switch the event system back on.
  gui->SetConsoleOpen(true);
  EXPECT_FALSE(es->Enabled());
  gui->SetConsoleOpen(false);
  EXPECT_TRUE(es->Enabled());
  // The hook is static and its lambda holds es, so it is replaced before that pointer can outlive
  // the test.
  ULog::ULogRuntimeGUI::FindEventSystem = [] { return nullptr; };
  // Creating the console switched on the cache and the keeping of errors; destroying it must
  // switch caching off again.
  EXPECT_TRUE(ULogCache::Enable());
  EXPECT_TRUE(ULogCache::keepErrorLog());
  engine::DestroyImmediate(gui->GetSceneObject());
  EXPECT_FALSE(ULogCache::Enable());
}

TEST_F(ConsoleStateTest, FrameRateAveragesOverTheLastFrames) {
  engine::Screen::SetResolution(854, 480);
  auto* gui = engine::SceneObject::Create("Console")->AddComponent<ULog::ULogRuntimeGUI>();
  gui->_printFPS = true;
  gui->_avgFrameCount = 10;
  // Frames of 1/50 s make a 10-frame window last 0.2 s, which is 50 per second; 30 frames fill
  // that window several times over.
  Tick(30, 1.0f / 50.0f);
  EXPECT_EQ(gui->fps(), 50);
  EXPECT_EQ(engine::GUIRunner::Find(engine::GUIDrawRecord::Kind::Label, "FPS:50").size(), 1u);
}

}  // namespace

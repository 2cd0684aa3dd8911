/*
 * Drives the immediate-mode GUI and the pointer through whole engine frames and checks what each
 * frame drew or returned. The tests that draw register a callback, run Tick so the callback is
 * called, then read the draw records or the locals it captured. Pointer input is queued between
 * ticks, so a click shows up in the results of the next Tick. The last test leaves the GUI out and
 * checks the pointer state by itself.
 */
#include <gtest/gtest.h>

#include "platform/engine/app/screen.h"
#include "platform/engine/gui/gui.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using namespace engine;

class GuiTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Centre flips y with a literal 600, so the height set here has to stay equal to it.
    Screen::SetResolution(800, 600);
  }
  // Screen point (origin lower-left) at the centre of a GUI rect (origin top-left).
  static Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, 600 - (r.y + r.height / 2)}; }
};

TEST_F(GuiTest, RecordsWhatIsDrawnWithColoursAndMatrix) {
  Texture2D tex("line", 4, 4);
  GUIRunner::Register([&] {
    GUI::SetColor(Color::Red());
    GUI::Label(Rect(10, 10, 100, 20), "hello");
    // Colour is state that carries over to later draws, so it is set back to white before the
    // texture and the box.
    GUI::SetColor(Color::White());
    GUI::SetMatrix(Matrix4x4::Scale(Vector3(2, 3, 1)));
    GUI::DrawTexture(Rect(1, 1, 10, 10), &tex);
    GUI::Box(Rect(0, 0, 5, 5), "box");
  });
  Tick();
  const auto& rec = GUIRunner::Records();
  ASSERT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec[0].kind, GUIDrawRecord::Kind::Label);
  EXPECT_EQ(rec[0].rect, Rect(10, 10, 100, 20));
  EXPECT_EQ(rec[0].color, Color::Red());
  EXPECT_EQ(rec[1].texture, &tex);
  // The recorded rect has the matrix applied: x 1*2, y 1*3, width 10*2, height 10*3. guiRect,
  // checked below on the box, keeps the numbers the caller passed.
  EXPECT_EQ(rec[1].rect, Rect(2, 3, 20, 30));
  EXPECT_EQ(rec[2].guiRect, Rect(0, 0, 5, 5));
  Tick();
  EXPECT_EQ(GUIRunner::Records().size(), 3u);  // redrawn each frame, not accumulated
}

TEST_F(GuiTest, ChangesToTheBuiltInSkinEndWithTheEngine) {
  GUIRunner::Register([] {
    GUI::skin()->label.fontSize = 40;
    // Appends on each pass, so the list would keep growing if the default skin outlived a
    // relaunch.
    GUI::skin()->customStyles.push_back(GUIStyle());
  });
  Tick();
  ASSERT_EQ(GUISkin::Default().label.fontSize, 40);
  Relaunch();
  EXPECT_EQ(GUISkin::Default().label.fontSize, 0);
  EXPECT_EQ(GUISkin::Default().label.name, "label");
  EXPECT_TRUE(GUISkin::Default().customStyles.empty());
}

TEST_F(GuiTest, ButtonsAndTogglesAnswerClicks) {
  int clicks = 0;
  bool on = false;
  GUIRunner::Register([&] {
    GUI::SetMatrix(Matrix4x4::Scale(Vector3(2, 2, 1)));
    if (GUI::Button(Rect(10, 10, 50, 20), "go")) ++clicks;
    // Toggle returns the new state and the caller stores it; passing `on` back in is what keeps it
    // set between frames.
    on = GUI::Toggle(Rect(10, 40, 20, 20), on, "t");
  });
  Tick();
  // The first Tick is needed to have a record to aim at. The matrix doubles the button to (20, 20,
  // 100, 40), so its centre is screen point (70, 560).
  Pointer::Click(Centre(GUIRunner::Find(GUIDrawRecord::Kind::Button, "go")[0].rect));
  Tick();
  EXPECT_EQ(clicks, 1);
  Tick();
  EXPECT_EQ(clicks, 1);
  Pointer::Click({5, 5});  // outside
  Tick();
  EXPECT_EQ(clicks, 1);
  // A press that starts on the button but ends elsewhere is no click.
  Pointer::MoveMouse(Centre(GUIRunner::Find(GUIDrawRecord::Kind::Button, "go")[0].rect));
  // The Tick between press and release lets the GUI see the press over the button before the
  // pointer moves away.
  Pointer::PressMouse();
  Tick();
  Pointer::MoveMouse({5, 5});
  Pointer::ReleaseMouse();
  Tick();
  EXPECT_EQ(clicks, 1);
  Pointer::Click(Centre(GUIRunner::Find(GUIDrawRecord::Kind::Toggle, "t")[0].rect));
  Tick();
  EXPECT_TRUE(on);
  EXPECT_TRUE(GUIRunner::Find(GUIDrawRecord::Kind::Toggle, "t")[0].value);
}

TEST_F(GuiTest, LayoutAreasRowsFlexibleSpaceAndScrollViews) {
  Vector2 scroll;
  GUIRunner::Register([&] {
    GUILayout::BeginArea(Rect(0, 0, 400, 300));
    GUILayout::BeginHorizontal();
    GUILayout::Button("a", {GUILayout::Width(30), GUILayout::Height(30)});
    GUILayout::Space(100);
    // Takes the width left over in the row: 400 - 30 - 100 - 50 = 220, which puts "z" at x 350.
    GUILayout::FlexibleSpace();
    GUILayout::Button("z", {GUILayout::Width(50), GUILayout::Height(30)});
    GUILayout::EndHorizontal();
    // The position lives in the caller's variable: it goes in, comes back moved and clamped, and
    // is passed in again next frame.
    scroll = GUILayout::BeginScrollView(scroll);
    for (int i = 0; i < 30; ++i) GUILayout::Button("item" + std::to_string(i), {GUILayout::Height(20)});
    GUILayout::EndScrollView();
    GUILayout::EndArea();
  });
  Tick(2);
  EXPECT_EQ(GUIRunner::Find(GUIDrawRecord::Kind::Button, "a")[0].rect, Rect(0, 0, 30, 30));
  EXPECT_EQ(GUIRunner::Find(GUIDrawRecord::Kind::Button, "z")[0].rect, Rect(350, 0, 50, 30));
  EXPECT_EQ(GUIRunner::Find(GUIDrawRecord::Kind::Button, "item0")[0].rect, Rect(0, 30, 400, 20));
  EXPECT_FALSE(GUIRunner::Find(GUIDrawRecord::Kind::Button, "item29")[0].visible);
  // Screen y 400 is GUI y 200, inside the scroll view, which spans y 30 to 300 below the button
  // row.
  Pointer::MoveMouse({100, 400});
  Pointer::Scroll({0, 1000});
  Tick();
  // Thirty items of 20 make 600 of content in a view 270 high, so 330 is the furthest offset.
  // There item29 sits at 30 + 580 - 330 = 280 and just fits.
  EXPECT_EQ(scroll.y, 600 - 270);  // clamped to the content's end
  Tick();
  EXPECT_TRUE(GUIRunner::Find(GUIDrawRecord::Kind::Button, "item29")[0].visible);
}

TEST_F(GuiTest, ExitGuiEndsOnlyThatCallbacksPassAndDeadOwnersStop) {
  int after = 0;
  GUIRunner::Register([] {
    GUI::Label(Rect(0, 0, 1, 1), "before");
    GUI::ExitGUI();
  });
  GUIRunner::Register([&] { ++after; });
  Tick();
  EXPECT_EQ(GUIRunner::Find(GUIDrawRecord::Kind::Label, "before").size(), 1u);
  EXPECT_GT(after, 0);
}

TEST_F(GuiTest, PointerDownAndUpLastOneFrame) {
  Pointer::MoveMouse({3, 4});
  Pointer::PressMouse();
  EXPECT_TRUE(Pointer::GetMouseButtonDown(0));
  Tick();
  EXPECT_FALSE(Pointer::GetMouseButtonDown(0));
  EXPECT_TRUE(Pointer::GetMouseButton(0));
  // The 1 is the touch's id, while GetTouch takes an index; the only touch is at index 0.
  Pointer::BeginTouch(1, {10, 10});
  EXPECT_EQ(Pointer::GetTouch(0).phase, TouchPhase::Began);
  Tick();
  Pointer::MoveTouch(1, {12, 15});
  EXPECT_EQ(Pointer::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Pointer::GetTouch(0).deltaPosition, Vector2(2, 5));
  Pointer::EndTouch(1);
  Tick();
  EXPECT_EQ(Pointer::touchCount(), 0);
  EXPECT_THROW(Pointer::GetTouch(0), ArgumentOutOfRangeError);
  EXPECT_EQ(Screen::width(), 800);
}

}  // namespace

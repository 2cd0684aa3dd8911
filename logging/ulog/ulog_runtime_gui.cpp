/*
 * Draws an in-game log console from ULogCache and handles its input. Awake turns message
 * collection on, Start builds the list, the tabs and the detail panel and wires them together with
 * callbacks, and OnEnable registers DrawGUI. A tab tells the list which kinds to show; a pressed
 * row fills the detail panel, and opening or closing that panel resizes the list. Update takes
 * care of drag scrolling and frame timing, while DrawGUI draws either the small button or the
 * whole console. The list draws just the rows around the scroll window and uses spacers for the
 * rest.
 */
#include "logging/ulog/ulog_runtime_gui.h"

#include <algorithm>
#include <cmath>

#include "logging/ulog/ulog_util.h"
#include "platform/engine/app/application.h"
#include "platform/engine/base/saturate.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/time/time.h"

namespace ULog {

using engine::GUI;
using engine::GUILayout;
using engine::Rect;
using engine::Vector2;

std::function<engine::Behaviour*()> ULogRuntimeGUI::FindEventSystem = [] { return nullptr; };

namespace {

// Folds the error kinds into one, so a single tab and a single filter entry cover them all.
engine::LogType TabOf(engine::LogType t) {
  return engine::IsErrorLogType(t) ? engine::LogType::Error : t;
}

engine::Color TintOf(engine::LogType t) {
  switch (t) {
    case engine::LogType::Log: return ULogRuntimeGUI::ColorLog;
    case engine::LogType::Warning: return ULogRuntimeGUI::ColorWarn;
    case engine::LogType::Error:
    case engine::LogType::Assert:
    case engine::LogType::Exception: return ULogRuntimeGUI::ColorError;
  }
  // Reached only by a value outside the kinds listed above.
  return engine::Color::White();
}

// Returns a reference into the given skin or the default one, so the result must not be kept
// longer than the skin.
const engine::GUIStyle& SkinBox(const engine::GUISkin* skin) { return skin ? skin->box : engine::GUISkin::Default().box; }
const engine::GUIStyle& SkinToggle(const engine::GUISkin* skin) {
  return skin ? skin->toggle : engine::GUISkin::Default().toggle;
}

// Keeps the pixel-perfect matrix balanced even when a pass ends early.
struct PixelPerfectScope {
  PixelPerfectScope() { ULogUtil::BeginGUIPixelPerfect(); }
  ~PixelPerfectScope() { ULogUtil::EndGUIPixelPerfect(); }
};

}  // namespace

// ------------------------------------------------------------------ GUITouch

Vector2 ULogRuntimeGUI::GUITouch::Update() {
  const std::string platform = engine::Application::platform();
  const bool mobile = platform == "Android" || platform == "IPhonePlayer";
  if (mobile) {
    // A second finger ends the drag. Lifting it again does not resume the drag, because pressed_
    // is set only by a touch that begins.
    if (engine::Pointer::touchCount() != 1) {
      pressed_ = false;
      return {};
    }
    engine::Touch t = engine::Pointer::GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
      _downPos = t.position;
      pressed_ = true;
    }
    _mousePosition = t.position;
  } else {
    if (engine::Pointer::GetMouseButtonDown(0)) {
      _downPos = engine::Pointer::mousePosition();
      pressed_ = true;
    }
    if (!engine::Pointer::GetMouseButton(0)) {
      pressed_ = false;
      return {};
    }
    _mousePosition = engine::Pointer::mousePosition();
  }
  // The button or finger is down, but its start was not seen here, so there is no origin to
  // measure a drag from.
  if (!pressed_) return {};
  return {_mousePosition.x - _downPos.x, _mousePosition.y - _downPos.y};
}

// ------------------------------------------------------------------ LogPanel

ULogRuntimeGUI::LogPanel::LogPanel(Rect position, const Styles* images, Vector2 scale)
    : _position(position), _images(images), _screenFitScaleFactor(scale) {
  _isLogTypeEnable[engine::LogType::Log] = true;
  _isLogTypeEnable[engine::LogType::Warning] = true;
  _isLogTypeEnable[engine::LogType::Error] = true;
}

void ULogRuntimeGUI::LogPanel::SetLogTypeEnable(engine::LogType type, bool on) {
  _isLogTypeEnable[TabOf(type)] = on;
  // Filtering changes the number of rows and so the content height; the old offset would point at
  // different entries.
  _locateToEnd = true;
}

bool ULogRuntimeGUI::LogPanel::IsShown(engine::LogType type) const {
  auto it = _isLogTypeEnable.find(TabOf(type));
  // A kind without an entry in the map counts as hidden.
  return it != _isLogTypeEnable.end() && it->second;
}

// Walks the entries in cache order and counts only the shown ones, so a row's position is its rank
// among them times ItemHeight. The first row at or below the scroll offset starts the window, and
// the height above it becomes preHeight: an offset of 50 passes over the rows at 0, 20 and 40 and
// starts at 60. With nothing shown, renderEndIndex ends up as -1 and the loop in Draw does not
// run.
void ULogRuntimeGUI::LogPanel::ComputeRenderConfig(const std::vector<std::shared_ptr<const ULogCache::Entry>>& entries) {
  RenderConfig rc;
  const float offset = _scrollPosition.y;
  const float height = _position.height;
  int shown = 0;
  int in_window = 0;
  int last_shown = -1;
  bool started = false;
  bool ended = false;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    if (!IsShown(entries[static_cast<size_t>(i)]->type)) continue;
    const float y = ItemHeight * static_cast<float>(shown);
    ++shown;
    last_shown = i;
    if (!started) {
      if (y < offset) continue;
      started = true;
      rc.renderStartIndex = i;
      rc.preHeight = y;
      ++in_window;
      continue;
    }
    if (y <= offset + height) {
      ++in_window;
      continue;
    }
    rc.renderEndIndex = i;
    ended = true;
    break;
  }
  if (!started && last_shown >= 0) {
    // The offset lies past the end (the list shrank or was filtered): the
    // window shows the last entry, so the laid-out height stays the content's.
    rc.renderStartIndex = last_shown;
    // With 3 shown entries and an offset of 500, preHeight is 40, the last row takes 20 and
    // postHeight comes out as 0.
    rc.preHeight = ItemHeight * static_cast<float>(shown - 1);
    in_window = 1;
  }
  if (!ended) {
    rc.renderEndIndex = last_shown;
    // Count the shown entries we did not look at (none: the loop ran to the end).
  } else {
    // The entry that ended the loop is already in the count, so counting goes on after it.
    for (int i = rc.renderEndIndex + 1; i < static_cast<int>(entries.size()); ++i) {
      if (IsShown(entries[static_cast<size_t>(i)]->type)) ++shown;
    }
  }
  rc.postHeight = std::max(0.0f, ItemHeight * static_cast<float>(shown) - rc.preHeight -
                                     ItemHeight * static_cast<float>(in_window));
  // Handled after the window is worked out, so the new offset is first used by the next
  // computation. The request is dropped once served; otherwise the list would jump back whenever
  // the user scrolled away.
  if (_locateToEnd) {
    _scrollPosition.y = rc.preHeight + rc.postHeight + ItemHeight * static_cast<float>(rc.renderEndIndex - rc.renderStartIndex);
    _locateToEnd = false;
  }
  _renderConfig = rc;
}

void ULogRuntimeGUI::LogPanel::Update() {
  Vector2 drag = _guiTouch.Update();
  if (!_guiTouch.pressed()) {
    // Forgotten on release, so the next drag is measured from zero and not from where the last one
    // ended.
    _oldDrag = {};
    return;
  }
  Vector2 down = _guiTouch.downPos();
  // Pointer y is flipped to match the panel, whose y grows downward. With a scale of 2, a press at
  // y = 200 becomes 480 - 100 = 380, within the list's range of 30 to 480. The press point
  // decides, so a drag that began in the list goes on scrolling after it leaves it.
  Vector2 ref{down.x / _screenFitScaleFactor.x, 480.0f - down.y / _screenFitScaleFactor.y};
  if (!_position.Contains(ref)) return;
  // GUITouch reports the whole drag since the press, so only the difference from the last frame is
  // added. At a scale of 2.5, drags of 10 and then 25 pixels scroll by 4 and then by 6.
  if (drag.y != 0.0f) {
    // Dragging up moves the list up; the change is taken in reference units.
    _scrollPosition.y = std::max(0.0f, _scrollPosition.y + (drag.y - _oldDrag.y) / _screenFitScaleFactor.y);
  }
  _oldDrag = drag;
}

const std::vector<std::shared_ptr<const ULogCache::Entry>>& ULogRuntimeGUI::LogPanel::Entries() {
  // entries_version_ starts at UINT64_MAX while the cache counts up from 0, so the first call
  // takes a snapshot. Snapshot sets the version under the cache's lock, so a message that arrives
  // after the comparison is not missed.
  if (ULogCache::Version() != entries_version_) entries_ = ULogCache::Snapshot(entries_version_);
  return entries_;
}

// The pointer refers into entries_ and is good only until Entries() takes another snapshot, so
// callers copy what they need at once.
const ULogCache::Entry* ULogRuntimeGUI::LogPanel::EntryAt(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  return entries_[static_cast<size_t>(index)].get();
}

void ULogRuntimeGUI::LogPanel::Draw(const engine::GUISkin* skin) {
  // The list drawn in this pass; an entry pressed in it is read from the same list.
  const auto& entries = Entries();
  // Computed in Layout events only, so the events that follow reuse the same indexes and spacer
  // heights; immediate-mode layout relies on matching controls between passes.
  if (engine::Event::current() && engine::Event::current()->type == engine::EventType::Layout) ComputeRenderConfig(entries);
  const engine::GUIStyle* found = skin ? skin->FindStyle("LogItem") : nullptr;
  static const engine::GUIStyle kPlain = [] {
    engine::GUIStyle s;
    s.name = "LogItem";
    return s;
  }();
  const engine::GUIStyle& item_style = found ? *found : kPlain;

  GUILayout::BeginArea(_position);
  _scrollPosition = GUILayout::BeginScrollView(_scrollPosition);
  GUILayout::Space(_renderConfig.preHeight);
  // The cache may have been cleared since the last Layout event, so the stored end index is
  // checked against the current list.
  const int end = std::min(_renderConfig.renderEndIndex, static_cast<int>(entries.size()) - 1);
  for (int i = std::max(0, _renderConfig.renderStartIndex); i <= end; ++i) {
    const auto& e = entries[static_cast<size_t>(i)];
    if (!IsShown(e->type)) continue;
    Rect r = engine::GUILayoutUtility::GetRect(engine::GUIContent(e->condition), item_style,
                                               {GUILayout::Height(ItemHeight)});
    if (i == _selectLogIndex && _images) GUI::DrawTexture(r, _images->backgroundSelected.Get());
    // The content colour is global GUI state; without restoring it, the tint would spill over to
    // later controls.
    const engine::Color saved = GUI::contentColor();
    GUI::SetContentColor(TintOf(e->type));
    const bool pressed = GUI::Button(r, engine::GUIContent(e->condition), item_style);
    GUI::SetContentColor(saved);
    if (_images) GUI::DrawTexture(Rect(r.x, r.y + r.height - 1, r.width, 1), _images->imageLine.Get());
    if (pressed) {
      // An index into the cache list, hidden entries included, and not the row number on screen.
      // EntryAt expects the same index.
      _selectLogIndex = i;
      if (onLogSelect) onLogSelect(i);
    }
  }
  GUILayout::Space(_renderConfig.postHeight);
  GUILayout::EndScrollView();
  GUILayout::EndArea();
}

// ------------------------------------------------------------------ tabs and detail

void ULogRuntimeGUI::LogTypeTabs::Draw(const engine::GUISkin* skin) {
  for (auto type : _types) {
    engine::Ref<engine::Texture2D> icon;
    if (_images) {
      icon = type == engine::LogType::Log ? _images->iconInfo
                                          : (type == engine::LogType::Warning ? _images->iconWarn : _images->iconError);
    }
    engine::GUIContent content(icon);
    if (!icon) content.text = engine::LogTypeName(type);
    const bool was = IsSelected(type);
    const bool now = GUILayout::Toggle(was, content, SkinToggle(skin), {GUILayout::Width(30), GUILayout::Height(30)});
    // The callback fires on a change only, since SetLogTypeEnable makes the list scroll to its
    // end.
    if (now != was) {
      if (now) _selected.insert(type);
      else _selected.erase(type);
      if (onStateUpdate) onStateUpdate(type, now);
    }
  }
}

void ULogRuntimeGUI::LogDetailPanel::SetEnable(bool enable) {
  // Only a real change reaches the callback that resizes the list.
  if (_enable == enable) return;
  _enable = enable;
  if (onStateUpdate) onStateUpdate(enable);
}

void ULogRuntimeGUI::LogDetailPanel::Draw(const engine::GUISkin* skin) {
  const Rect area(0, 280, 854, LogDetailPanelHeight);
  GUILayout::BeginArea(area, SkinBox(skin));
  _scrollPosition = GUILayout::BeginScrollView(_scrollPosition);
  engine::GUIContent close(_images ? _images->imageClose : engine::Ref<engine::Texture2D>());
  if (!close.image) close.text = "X";
  if (GUI::Button(Rect(area.xMax() - 30, area.yMax() - 30, 30, 30), close)) SetEnable(false);
  GUILayout::Label(engine::GUIContent(text));
  GUILayout::EndScrollView();
  GUILayout::EndArea();
}

// ------------------------------------------------------------------ component

void ULogRuntimeGUI::Awake() {
  // Collection starts here, ahead of the panels built in Start, so messages logged in between are
  // already cached.
  ULogCache::SetEnable(true);
  ULogCache::SetKeepErrorLog(true);
  engine::DontDestroyOnLoad(GetSceneObject());
  _screenFitScaleFactor = ULogUtil::screenFitScaleFactor();
}

void ULogRuntimeGUI::Start() {
  _screenFitScaleFactor = ULogUtil::screenFitScaleFactor();
  // The panels keep a pointer to _style; they are members declared after it, so they are destroyed
  // first.
  _logPanel = std::make_unique<LogPanel>(Rect(0, ToolBarHeight, 854, 450), &_style, _screenFitScaleFactor);
  _tabs = std::make_unique<LogTypeTabs>(&_style);
  _logDetailPanel = std::make_unique<LogDetailPanel>(&_style);
  _tabs->onStateUpdate = [this](engine::LogType type, bool on) { _logPanel->SetLogTypeEnable(type, on); };
  _logPanel->onLogSelect = [this](int index) {
    const ULogCache::Entry* entry = _logPanel->EntryAt(index);
    if (!entry) return;
    // Copies the text, so the detail panel keeps showing it after the entry has left the cache.
    _logDetailPanel->text = entry->condition + "\n" + entry->stackTrace;
    _logDetailPanel->SetEnable(true);
  };
  _logDetailPanel->onStateUpdate = [this](bool shown) {
    // The list begins at 30 below the toolbar. A height of 250 ends it at 280, where the detail
    // panel starts; 450 takes it down to the full 480.
    _logPanel->SetPosition(shown ? Rect(0, ToolBarHeight, 854, 250) : Rect(0, ToolBarHeight, 854, 450));
  };
}

void ULogRuntimeGUI::OnEnable() {
  // Zero means not registered, so a second OnEnable does not register the drawing callback twice.
  if (gui_id_ == 0) gui_id_ = engine::GUIRunner::Register([this] { DrawGUI(); }, this);
}

void ULogRuntimeGUI::OnDisable() {
  if (gui_id_ != 0) engine::GUIRunner::Unregister(gui_id_);
  gui_id_ = 0;
}

void ULogRuntimeGUI::OnDestroy() { ULogCache::SetEnable(false); }

void ULogRuntimeGUI::Update() {
  if (_logPanel && _isConsoleOpen) _logPanel->Update();
  if (_printFPS) {
    const float now = engine::Time::realtimeSinceStartup();
    const float dt = now - _lastFpsTime;
    _lastFpsTime = now;
    // Counts the frames up to _avgFrameCount and then stays there, which turns the plain average
    // into a moving one where each new frame weighs 1 / _avgFrameCount.
    const int count = std::min(_avgFrameCount, _frameCount + 1);
    _frameCount = count;
    if (count <= 1) {
      _avgFrameDuration = dt;
    } else {
      // With an average of 20 ms, a count of 4 and a new frame of 60 ms, this gives 15 + 15 = 30
      // ms.
      _avgFrameDuration = dt / static_cast<float>(count) +
                          _avgFrameDuration * static_cast<float>(count - 1) / static_cast<float>(count);
    }
  }
}

int ULogRuntimeGUI::fps() const {
  // No frame has been measured yet, and dividing by zero must be avoided. An average of 0.03 s
  // gives 33.
  if (_avgFrameDuration == 0.0f) return 0;
  return engine::SaturatingCast<int>(std::floor(1.0f / _avgFrameDuration));
}

void ULogRuntimeGUI::SetConsoleOpen(bool open) {
  if (_isConsoleOpen == open) return;
  _isConsoleOpen = open;
  if (open) {
    engine::Behaviour* es = FindEventSystem ? FindEventSystem() : nullptr;
    // Remembered only if it was enabled, so closing the console does not switch on an event system
    // that was already off.
    if (es && es->Enabled()) {
      es->SetEnabled(false);
      _eventSystem = es;
    }
  } else if (engine::Behaviour* es = _eventSystem.Get()) {
    es->SetEnabled(true);
    _eventSystem = nullptr;
  }
  if (open && _logPanel) _logPanel->LocateToEnd();
}

void ULogRuntimeGUI::DrawGUI() {
  // The callback can be registered before Start has built the panels.
  if (!_logPanel) return;
  PixelPerfectScope scope;
  const engine::GUISkin* skin = _guiSkin.Get();
  if (!_isConsoleOpen) {
    const engine::Color saved = GUI::color();
    // Errors take precedence over warnings. Clearing the cache resets both flags and with them the
    // tint.
    if (ULogCache::hasError()) GUI::SetColor(engine::Color::Red());
    else if (ULogCache::hasWarning()) GUI::SetColor(engine::Color::Yellow());
    // Sits in the bottom right corner: 794 + 60 = 854 and 450 + 30 = 480.
    if (GUI::Button(Rect(794, 450, 60, 30), engine::GUIContent(NAME_OF_CONSOLE))) SetConsoleOpen(true);
    GUI::SetColor(saved);
    // The comma operators put the whole area under this one condition, so BeginArea and EndArea
    // stay paired. The flexible space pushes the label to the bottom.
    if (_printFPS) GUILayout::BeginArea(Rect(0, 180, 854, 300)), GUILayout::FlexibleSpace(),
        GUILayout::Label(engine::GUIContent("FPS:" + std::to_string(fps()))), GUILayout::EndArea();
    return;
  }
  if (_style.background) GUI::DrawTexture(Rect(0, 0, 854, 480), _style.background.Get());
  GUI::Box(Rect(0, 0, 854, 480), engine::GUIContent());
  // Toolbar.
  GUILayout::BeginArea(Rect(0, 0, 854, ToolBarHeight), SkinBox(skin));
  GUILayout::BeginHorizontal();
  _tabs->Draw(skin);
  GUILayout::Space(100);
  GUILayout::FlexibleSpace();
  if (GUILayout::Button(engine::GUIContent("Clear"))) {
    // The pass was laid out for the old entries, so it is given up after the list has been
    // emptied.
    ULogCache::Clear();
    GUI::ExitGUI();
  }
  engine::GUIContent close(_style.imageClose);
  if (!close.image) close.text = "X";
  if (GUILayout::Button(close, {GUILayout::Width(30), GUILayout::Height(30)})) {
    SetConsoleOpen(false);
    GUI::ExitGUI();
  }
  GUILayout::EndHorizontal();
  GUILayout::EndArea();
  _logPanel->Draw(skin);
  if (_logDetailPanel->enable()) _logDetailPanel->Draw(skin);
}

}  // namespace ULog

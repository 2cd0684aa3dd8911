/*
 * Runs registered immediate-mode callbacks several times a frame and turns their calls into layout
 * rectangles, click results and draw records. RunFrame queues a Layout pass ahead of each pointer
 * event and ahead of a closing Repaint; Layout stores group measurements, later passes size groups
 * from them, and only Repaint yields records. The functions share one State, partly cleared before
 * each callback and partly kept across frames. Kept values are found again by call order, so a
 * callback has to issue the same groups and controls in passes that belong together.
 */
#include "platform/engine/gui/gui.h"

#include <algorithm>
#include <map>

#include "platform/engine/app/screen.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/input/pointer.h"

namespace engine {

namespace {

// Fixed metrics take the place of a font: four characters measure 4 * 7 + 12 = 40 wide, and an
// item with no height of its own is 20 high.
constexpr float kLineHeight = 20.0f;
constexpr float kCharWidth = 7.0f;
constexpr float kTextPadding = 12.0f;

// One open layout group. Items are placed at cursor along the main axis (x when horizontal, y
// otherwise), and the totals gathered here become the measurements for later passes.
struct Group {
  bool horizontal = false;
  Rect rect;
  float cursor = 0;      // along the main axis, from the rect's start
  float cross_max = 0;   // largest extent across
  int id = 0;
  // Main-axis space taken by everything except this group's own FlexibleSpace calls, which share
  // what it leaves over.
  float fixed_total = 0;
  int flex_count = 0;
  float flex_size = 0;
  bool scroll = false;
  int scroll_key = 0;
  Rect view;             // GUI space, for a scroll view
  bool counts_in_parent = true;
};

// life is a token shared with the owner, so RunFrame can tell that the owner is gone without
// touching the owner pointer, which may dangle by then.
struct CallbackEntry {
  int id;
  GUIRunner::Callback fn;
  const Object* owner;
  std::shared_ptr<detail::LifeToken> life;
};

struct State {
  // Per pass.
  Event event;
  // True only while a callback runs. Outside a pass nothing is recorded, clicks are ignored and
  // Event::current is null.
  bool in_pass = false;
  std::vector<Group> groups;
  int next_group = 0;
  int next_control = 0;
  int callback_index = 0;
  Rect last_rect;
  std::vector<Rect> clips;  // screen space
  Color color = Color::White(), background = Color::White(), content = Color::White();
  Matrix4x4 matrix = Matrix4x4::Identity();
  // Not owned; null means the default skin.
  GUISkin* skin = nullptr;
  bool enabled = true;
  std::vector<std::pair<Vector2, Rect>> scroll_stack;  // for GUI.BeginScrollView

  // Across passes and frames.
  std::map<int, std::pair<float, int>> measures;  // group key -> (fixed total, flexible count) of the last Layout
  std::map<int, float> cross_measures;            // group key -> largest cross extent of the last Layout
  std::map<int, float> content_extent;            // scroll key -> content height
  // Id of the control the button went down on, 0 for none. It has to outlive the pass because the
  // release arrives in a later one, often in a later frame.
  int hot_control = 0;
  std::vector<GUIDrawRecord> records;
  // Filled during Repaint and moved into records when the frame ends, so a callback that reads
  // Records sees the previous frame.
  std::vector<GUIDrawRecord> building;
  std::vector<CallbackEntry> callbacks;
  int next_callback_id = 1;
  Engine* attached = nullptr;
  int hook_id = -1;
};

// Built on first use, so it does not depend on the order in which static objects are initialized.
State& S() {
  static State state;
  return state;
}

const int g_reset = RegisterReset([] { GUIRunner::Reset(); });

Vector2 ToScreen(const Matrix4x4& m, Vector2 p) {
  Vector3 v = m.MultiplyPoint3x4(Vector3(p.x, p.y, 0.0f));
  return {v.x, v.y};
}

// Maps two opposite corners and sorts them, so a matrix that mirrors an axis still gives a
// non-negative width and height.
Rect ToScreen(const Rect& r) {
  Vector2 a = ToScreen(S().matrix, {r.x, r.y});
  Vector2 b = ToScreen(S().matrix, {r.xMax(), r.yMax()});
  return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The pointer in GUI space under the current matrix (affine 2D inverse).
Vector2 PointerInGui() {
  const Matrix4x4& m = S().matrix;
  float a = m(0, 0), b = m(0, 1), c = m(1, 0), d = m(1, 1);
  float tx = m(0, 3), ty = m(1, 3);
  // With scale 2 and translation (10, 0), det is 4 and a pointer at (50, 40) becomes (2 * 40 / 4,
  // 2 * 40 / 4) = (20, 20).
  float det = a * d - b * c;
  Vector2 p = S().event.mousePosition;
  // A matrix with no inverse leaves the pointer in screen space rather than dividing by zero.
  if (det == 0.0f) return p;
  float x = p.x - tx, y = p.y - ty;
  return {(d * x - b * y) / det, (-c * x + a * y) / det};
}

// The rect is in GUI space and needs the inverted pointer, while clips were stored in screen space
// and are tested against the raw one.
bool PointerInside(const Rect& gui_rect) {
  if (!gui_rect.Contains(PointerInGui())) return false;
  if (!S().clips.empty() && !S().clips.back().Contains(S().event.mousePosition)) return false;
  return true;
}

// The other passes run the same calls for layout or input, so recording in them would list each
// item more than once.
void Record(GUIDrawRecord::Kind kind, const Rect& r, const GUIContent& content, const GUIStyle& style, bool value = false) {
  if (!S().in_pass || S().event.type != EventType::Repaint) return;
  GUIDrawRecord rec;
  rec.kind = kind;
  rec.guiRect = r;
  rec.rect = ToScreen(r);
  rec.text = content.text;
  rec.texture = content.image.Get();
  rec.style = style.name;
  rec.color = S().color;
  rec.contentColor = S().content;
  rec.backgroundColor = S().background;
  rec.textColor = style.textColor;
  rec.value = value;
  rec.clip = S().clips.empty() ? Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()))
                               : S().clips.back();
  // A rect without area counts as visible when its position lies in the clip.
  rec.visible = rec.rect.Overlaps(rec.clip) || (rec.rect.width == 0 && rec.rect.height == 0 && rec.clip.Contains(rec.rect.Position()));
  S().building.push_back(std::move(rec));
}

// The fifth control of callback 3 gets 300005 in every pass that makes the same calls, which lets
// a release find the control that was pressed. Call it once per control whatever the event type,
// or later ids shift. More than 100000 controls in one callback would run into the next callback's
// ids.
int NextControl() { return S().callback_index * 100000 + (++S().next_control); }

// A click takes two passes: the press makes the control hot and returns false, and the release
// returns true only if the same control is hot and the pointer is still inside it. A release
// elsewhere just clears the hot control.
bool ClickLogic(const Rect& r, int id) {
  if (!S().in_pass || !S().enabled) return false;
  Event& e = S().event;
  if (e.type == EventType::MouseDown && e.button == 0 && PointerInside(r)) {
    S().hot_control = id;
    e.Use();
    return false;
  }
  if (e.type == EventType::MouseUp && S().hot_control == id) {
    S().hot_control = 0;
    bool inside = PointerInside(r);
    e.Use();
    return inside;
  }
  return false;
}

float TextWidth(const GUIContent& c) {
  if (c.image) return static_cast<float>(c.image->width());
  return static_cast<float>(c.text.size()) * kCharWidth + kTextPadding;
}

// A negative size means not set. expand_w_set tells an explicit ExpandWidth(false) apart from no
// option at all.
struct Size {
  float w = -1, h = -1;
  bool expand_w = false, expand_h = false;
  bool expand_w_set = false, expand_h_set = false;
};

// Style sizes are read first so that a Width or Height option overrides them; among repeated
// options the last one wins.
Size ReadOptions(GUILayout::Options options, const GUIStyle& style) {
  Size s;
  if (style.fixedWidth > 0) s.w = style.fixedWidth;
  if (style.fixedHeight > 0) s.h = style.fixedHeight;
  for (const auto& o : options) {
    switch (o.kind) {
      case GUILayoutOption::Kind::Width: s.w = o.value; break;
      case GUILayoutOption::Kind::Height: s.h = o.value; break;
      case GUILayoutOption::Kind::ExpandWidth: s.expand_w = o.value != 0; s.expand_w_set = true; break;
      case GUILayoutOption::Kind::ExpandHeight: s.expand_h = o.value != 0; s.expand_h_set = true; break;
      default: break;
    }
  }
  return s;
}

Group& Top() {
  if (S().groups.empty()) {
    // Layout calls outside any area lay out over the whole screen.
    Group g;
    g.rect = Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    g.id = S().callback_index * 100000 + (++S().next_group);
    S().groups.push_back(g);
  }
  // The reference points into the groups vector, so the next push or pop invalidates it.
  return S().groups.back();
}

// Takes the next rectangle of the current group.
Rect Place(float w, float h, bool expand_w, bool expand_h) {
  Group& g = Top();
  Rect r;
  if (g.horizontal) {
    float width = w >= 0 ? w : 0;
    float height = h >= 0 ? h : (expand_h ? g.rect.height : kLineHeight);
    r = Rect(g.rect.x + g.cursor, g.rect.y, width, height);
    g.cursor += width;
    g.fixed_total += width;
    g.cross_max = std::max(g.cross_max, height);
  } else {
    // In a column at (10, 20), 200 wide, with cursor 40, an expanding item without sizes gets (10,
    // 60, 200, 20) and moves the cursor to 60.
    float width = w >= 0 ? w : (expand_w ? g.rect.width : kLineHeight);
    float height = h >= 0 ? h : kLineHeight;
    if (h < 0 && expand_h) height = std::max(0.0f, g.rect.height - g.cursor);
    r = Rect(g.rect.x, g.rect.y + g.cursor, width, height);
    g.cursor += height;
    g.fixed_total += height;
    g.cross_max = std::max(g.cross_max, width);
  }
  S().last_rect = r;
  return r;
}

// Chooses the width before placing. In a row an item without a width takes its text width, since
// Place would give it none; in a column it fills the group unless ExpandWidth(false) asks for the
// text width.
Rect PlaceContent(const GUIContent& c, const GUIStyle& style, GUILayout::Options options, bool expand_default) {
  Size s = ReadOptions(options, style);
  Group& g = Top();
  float w = s.w;
  if (w < 0 && g.horizontal) w = TextWidth(c);
  bool expand_w = s.expand_w_set ? s.expand_w : expand_default;
  if (s.expand_w_set && !s.expand_w && w < 0) w = TextWidth(c);
  return Place(w, s.h, expand_w, s.expand_h);
}

void PushGroup(bool horizontal, const Rect& rect) {
  Group g;
  g.horizontal = horizontal;
  g.rect = rect;
  g.id = S().callback_index * 100000 + (++S().next_group);
  auto m = S().measures.find(g.id);
  // Shares the space left at the last Layout: 100 high with 40 fixed and two flexible spaces gives
  // 30 each. A group not measured yet, or one without flexible spaces, keeps flex_size 0, which
  // also avoids a division by zero.
  if (m != S().measures.end() && m->second.second > 0) {
    float extent = horizontal ? rect.width : rect.height;
    g.flex_size = std::max(0.0f, (extent - m->second.first) / static_cast<float>(m->second.second));
  }
  S().groups.push_back(g);
}

// Only Layout stores measurements, so an event or Repaint pass cannot disturb the ones it is
// using.
void PopGroup() {
  if (S().groups.empty()) return;
  Group g = S().groups.back();
  S().groups.pop_back();
  if (S().event.type == EventType::Layout) {
    S().measures[g.id] = {g.fixed_total, g.flex_count};
    S().cross_measures[g.id] = g.cross_max;
  }
}

void BeginNested(bool horizontal, const GUIStyle* style, GUILayout::Options options) {
  Group& parent = Top();
  Size s = ReadOptions(options, style ? *style : GUIStyle::none());
  // Foretells the id PushGroup will assign, so it must be computed after Top, which may itself use
  // up a number. With two groups numbered in callback 3, both arrive at 300003.
  int next_id = S().callback_index * 100000 + S().next_group + 1;
  float measured = 0;
  if (auto it = S().cross_measures.find(next_id); it != S().cross_measures.end()) measured = it->second;
  Rect r;
  if (parent.horizontal) {
    float w = s.w >= 0 ? s.w : (horizontal ? measured : measured);
    r = Rect(parent.rect.x + parent.cursor, parent.rect.y, w, s.h >= 0 ? s.h : parent.rect.height);
  } else {
    float h = s.h >= 0 ? s.h : (horizontal ? measured : measured);
    r = Rect(parent.rect.x, parent.rect.y + parent.cursor, s.w >= 0 ? s.w : parent.rect.width, h);
  }
  if (style) Record(GUIDrawRecord::Kind::Box, r, GUIContent(), *style);
  PushGroup(horizontal, r);
}

void EndNested() {
  if (S().groups.empty()) return;
  // Copied because PopGroup removes the original, and Top may push a whole-screen group when none
  // is left.
  Group g = S().groups.back();
  PopGroup();
  Group& parent = Top();
  // Translates the child's extents to the parent's axes. A row whose tallest item is 30 advances a
  // column by 30, and the row's cursor becomes the extent across.
  float along = parent.horizontal ? (g.horizontal ? g.cursor : g.cross_max) : (g.horizontal ? g.cross_max : g.cursor);
  float across = parent.horizontal ? (g.horizontal ? g.cross_max : g.cursor) : (g.horizontal ? g.cursor : g.cross_max);
  // A child with an explicit size larger than its content still takes up that size.
  if (parent.horizontal) along = std::max(along, g.rect.width);
  else along = std::max(along, g.rect.height);
  parent.cursor += along;
  parent.fixed_total += along;
  parent.cross_max = std::max(parent.cross_max, across);
  S().last_rect = g.rect;
}

// Keeps colours, matrix, skin and clips set by one callback from leaking into the next, and drops
// groups left open by an early exit. Restarting the counters at 0 is what makes ids repeat from
// pass to pass.
void ResetPassState() {
  S().groups.clear();
  S().next_group = 0;
  S().next_control = 0;
  S().clips.clear();
  S().scroll_stack.clear();
  S().color = S().background = S().content = Color::White();
  S().matrix = Matrix4x4::Identity();
  S().skin = nullptr;
  S().enabled = true;
}

}  // namespace

// ------------------------------------------------------------------ styles

const GUIStyle& GUIStyle::none() {
  // One shared instance, so BeginArea can recognize it by address.
  static const GUIStyle style = [] {
    GUIStyle s;
    s.name = "none";
    return s;
  }();
  return style;
}

GUISkin::GUISkin() : GUISkin("GUISkin") {}

namespace {
// A skin's built-in styles as a new skin has them.
void SetBuiltInStyles(GUISkin& skin) {
  const std::pair<GUIStyle*, const char*> styles[] = {
      {&skin.box, "box"},           {&skin.button, "button"},         {&skin.label, "label"},
      {&skin.toggle, "toggle"},     {&skin.scrollView, "scrollview"}, {&skin.textField, "textfield"},
  };
  for (auto& [style, name] : styles) {
    *style = GUIStyle();
    style->name = name;
  }
  skin.customStyles.clear();
}
}  // namespace

GUISkin::GUISkin(std::string name) : Object(std::move(name)) { SetBuiltInStyles(*this); }

// Searches only the custom styles, where the first match wins; a built-in name gives null unless a
// custom style has it too. The pointer refers into customStyles, so it must not be kept across
// changes to that list.
const GUIStyle* GUISkin::FindStyle(const std::string& name) const {
  for (const auto& s : customStyles) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Never deleted, so it stays valid through static destruction. Reset restores its styles instead.
GUISkin& GUISkin::Default() {
  static GUISkin* skin = new GUISkin("Default");
  return *skin;
}

// Points at the shared event, which is overwritten for the next callback, so don't keep it.
Event* Event::current() { return S().in_pass ? &S().event : nullptr; }

// ------------------------------------------------------------------ GUI

Color GUI::color() { return S().color; }
void GUI::SetColor(Color c) { S().color = c; }
Color GUI::backgroundColor() { return S().background; }
void GUI::SetBackgroundColor(Color c) { S().background = c; }
Color GUI::contentColor() { return S().content; }
void GUI::SetContentColor(Color c) { S().content = c; }
Matrix4x4 GUI::matrix() { return S().matrix; }
void GUI::SetMatrix(const Matrix4x4& m) { S().matrix = m; }
GUISkin* GUI::skin() { return S().skin ? S().skin : &GUISkin::Default(); }
void GUI::SetSkin(GUISkin* skin) { S().skin = skin; }
bool GUI::enabled() { return S().enabled; }
void GUI::SetEnabled(bool on) { S().enabled = on; }

void GUI::Label(const Rect& r, const GUIContent& c) { Label(r, c, skin()->label); }
void GUI::Label(const Rect& r, const GUIContent& c, const GUIStyle& style) {
  Record(GUIDrawRecord::Kind::Label, r, c, style);
}
void GUI::Box(const Rect& r, const GUIContent& c) { Box(r, c, skin()->box); }
void GUI::Box(const Rect& r, const GUIContent& c, const GUIStyle& style) { Record(GUIDrawRecord::Kind::Box, r, c, style); }
bool GUI::Button(const Rect& r, const GUIContent& c) { return Button(r, c, skin()->button); }
bool GUI::Button(const Rect& r, const GUIContent& c, const GUIStyle& style) {
  int id = NextControl();
  Record(GUIDrawRecord::Kind::Button, r, c, style);
  return ClickLogic(r, id);
}
bool GUI::Toggle(const Rect& r, bool value, const GUIContent& c) { return Toggle(r, value, c, skin()->toggle); }
bool GUI::Toggle(const Rect& r, bool value, const GUIContent& c, const GUIStyle& style) {
  int id = NextControl();
  Record(GUIDrawRecord::Kind::Toggle, r, c, style, value);
  // The caller must store the result: the toggle keeps no value, and the record shows the one
  // passed in.
  return ClickLogic(r, id) ? !value : value;
}
void GUI::DrawTexture(const Rect& r, const Texture2D* texture) {
  GUIContent c;
  // The cast only satisfies the type of image; the texture is not modified here.
  c.image = Ref<Texture2D>(const_cast<Texture2D*>(texture));
  Record(GUIDrawRecord::Kind::Texture, r, c, GUIStyle::none());
}

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scroll, const Rect& view) {
  Record(GUIDrawRecord::Kind::ScrollView, position, GUIContent(), skin()->scrollView);
  // A view 300 high in a 100 high position scrolls from 0 to 200. The lower limit of 0 keeps the
  // clamp range valid when the content fits.
  float max_y = std::max(0.0f, view.height - position.height);
  if (S().in_pass && S().event.type == EventType::ScrollWheel && PointerInside(position)) {
    scroll.y += S().event.delta.y;
    S().event.Use();
  }
  scroll.y = std::clamp(scroll.y, 0.0f, max_y);
  // Pushed after the record and the wheel test, so both of those use the enclosing clip rather
  // than the view's own.
  S().clips.push_back(ToScreen(position));
  S().scroll_stack.push_back({scroll, position});
  // Content is drawn in view coordinates shifted by the scroll.
  Group g;
  g.rect = Rect(position.x + view.x - scroll.x, position.y + view.y - scroll.y, view.width, view.height);
  g.id = -1;
  g.counts_in_parent = false;
  S().groups.push_back(g);
  return scroll;
}

void GUI::EndScrollView() {
  if (!S().clips.empty()) S().clips.pop_back();
  if (!S().scroll_stack.empty()) S().scroll_stack.pop_back();
  if (!S().groups.empty() && S().groups.back().id == -1) S().groups.pop_back();
}

// Unwinds out of the callback; RunFrame catches the exception and logs nothing.
void GUI::ExitGUI() { throw ExitGUIException(); }

// ------------------------------------------------------------------ GUILayout

void GUILayout::BeginArea(const Rect& r) { BeginArea(r, GUIStyle::none()); }
// The rect is relative to the enclosing group's origin, not its cursor. Since EndArea uses
// PopGroup and not EndNested, an area takes no space in that group.
void GUILayout::BeginArea(const Rect& r, const GUIStyle& style) {
  Rect abs = r;
  if (!S().groups.empty()) {
    abs.x += S().groups.back().rect.x;
    abs.y += S().groups.back().rect.y;
  }
  if (&style != &GUIStyle::none()) Record(GUIDrawRecord::Kind::Area, abs, GUIContent(), style);
  PushGroup(false, abs);
}
void GUILayout::EndArea() { PopGroup(); }

void GUILayout::BeginHorizontal(Options options) { BeginNested(true, nullptr, options); }
void GUILayout::BeginHorizontal(const GUIStyle& style, Options options) { BeginNested(true, &style, options); }
void GUILayout::EndHorizontal() { EndNested(); }
void GUILayout::BeginVertical(Options options) { BeginNested(false, nullptr, options); }
void GUILayout::BeginVertical(const GUIStyle& style, Options options) { BeginNested(false, &style, options); }
void GUILayout::EndVertical() { EndNested(); }

// The extent across is 0, so a space never widens a column or heightens a row.
void GUILayout::Space(float pixels) {
  Group& g = Top();
  if (g.horizontal) Place(pixels, 0, false, false);
  else Place(0, pixels, false, false);
}

void GUILayout::FlexibleSpace() {
  Group& g = Top();
  float size = g.flex_size;
  // Advances the cursor but not fixed_total; otherwise the space handed out would count as fixed
  // at the next Layout and shrink itself.
  g.flex_count += 1;
  g.cursor += size;
  S().last_rect = g.horizontal ? Rect(g.rect.x + g.cursor - size, g.rect.y, size, 0)
                               : Rect(g.rect.x, g.rect.y + g.cursor - size, 0, size);
}

void GUILayout::Label(const GUIContent& c, Options o) { Label(c, GUI::skin()->label, o); }
void GUILayout::Label(const GUIContent& c, const GUIStyle& style, Options o) {
  Rect r = PlaceContent(c, style, o, true);
  GUI::Label(r, c, style);
}
void GUILayout::Box(const GUIContent& c, Options o) { Box(c, GUI::skin()->box, o); }
void GUILayout::Box(const GUIContent& c, const GUIStyle& style, Options o) {
  Rect r = PlaceContent(c, style, o, true);
  GUI::Box(r, c, style);
}
bool GUILayout::Button(const GUIContent& c, Options o) { return Button(c, GUI::skin()->button, o); }
bool GUILayout::Button(const GUIContent& c, const GUIStyle& style, Options o) {
  Rect r = PlaceContent(c, style, o, true);
  return GUI::Button(r, c, style);
}
bool GUILayout::Toggle(bool value, const GUIContent& c, Options o) { return Toggle(value, c, GUI::skin()->toggle, o); }
bool GUILayout::Toggle(bool value, const GUIContent& c, const GUIStyle& style, Options o) {
  Rect r = PlaceContent(c, style, o, true);
  return GUI::Toggle(r, value, c, style);
}

Vector2 GUILayout::BeginScrollView(Vector2 scroll, Options o) { return BeginScrollView(scroll, GUI::skin()->scrollView, o); }
Vector2 GUILayout::BeginScrollView(Vector2 scroll, const GUIStyle& style, Options o) {
  Size s = ReadOptions(o, style);
  Rect view = Place(s.w, s.h, true, true);
  // Drawn from the same counter as groups, so the key matches between passes only if the groups
  // opened before it do.
  int key = S().callback_index * 100000 + (++S().next_group);
  float content = -1;  // not measured yet: no upper bound
  if (auto it = S().content_extent.find(key); it != S().content_extent.end()) content = it->second;
  Record(GUIDrawRecord::Kind::ScrollView, view, GUIContent(), style);
  if (S().in_pass && S().event.type == EventType::ScrollWheel && PointerInside(view)) {
    scroll.y += S().event.delta.y;
    S().event.Use();
  }
  // With 260 of content in a view 100 high, scroll.y stops at 160.
  if (content >= 0) scroll.y = std::min(scroll.y, std::max(0.0f, content - view.height));
  scroll.y = std::max(scroll.y, 0.0f);
  S().clips.push_back(ToScreen(view));
  Group g;
  // Moving the origin up by the scroll offsets every item placed inside, while cursor still starts
  // at 0, so the measured content height does not depend on the scroll.
  g.rect = Rect(view.x - scroll.x, view.y - scroll.y, view.width, std::max(view.height, content < 0 ? 0.0f : content));
  g.id = key;
  g.scroll = true;
  g.scroll_key = key;
  g.view = view;
  S().groups.push_back(g);
  return scroll;
}

void GUILayout::EndScrollView() {
  if (!S().groups.empty() && S().groups.back().scroll) {
    Group g = S().groups.back();
    S().groups.pop_back();
    if (S().event.type == EventType::Layout) S().content_extent[g.scroll_key] = g.cursor;
    // The parent's cursor already moved when BeginScrollView placed the view, so only the last
    // rect is set here.
    S().last_rect = g.view;
  }
  if (!S().clips.empty()) S().clips.pop_back();
}

Rect GUILayoutUtility::GetLastRect() { return S().last_rect; }

Rect GUILayoutUtility::GetRect(const GUIContent& content, const GUIStyle& style, GUILayout::Options options) {
  return PlaceContent(content, style, options, true);
}

// ------------------------------------------------------------------ runner

int GUIRunner::Register(Callback callback, const Object* owner) {
  (void)g_reset;
  // Reset does not restart this counter, so ids, and the control and group keys built on them, are
  // not reused by a later engine's callbacks.
  int id = S().next_callback_id++;
  S().callbacks.push_back({id, std::move(callback), owner, owner ? owner->LifeHandle() : nullptr});
  AttachToEngine();
  return id;
}

// An unknown id does nothing. A callback removed while an event is being handed out may still run
// for that event, because RunFrame works on a copy.
void GUIRunner::Unregister(int id) {
  auto& cbs = S().callbacks;
  cbs.erase(std::remove_if(cbs.begin(), cbs.end(), [id](const CallbackEntry& c) { return c.id == id; }), cbs.end());
}

int GUIRunner::CallbackCount() { return static_cast<int>(S().callbacks.size()); }

void GUIRunner::AttachToEngine() {
  Engine* e = Engine::Current();
  // One hook per engine, however many callbacks register; a second would run every callback twice
  // a frame.
  if (!e || S().attached == e) return;
  S().attached = e;
  S().hook_id = e->AddPhaseHook(FramePhase::ImmediateGui, [] { GUIRunner::RunFrame(); });
}

void GUIRunner::RunFrame() {
  std::vector<Event> events;
  const float screen_h = static_cast<float>(Screen::height());
  for (const auto& p : Pointer::FrameEvents()) {
    Event e;
    // Pointer positions count y from the bottom and GUI space from the top: on a 600 high screen,
    // 450 becomes 150. Drag deltas flip sign for the same reason.
    e.mousePosition = {p.position.x, screen_h - p.position.y};
    e.button = p.button;
    switch (p.kind) {
      case PointerEvent::Kind::Down: e.type = EventType::MouseDown; break;
      case PointerEvent::Kind::Up: e.type = EventType::MouseUp; break;
      case PointerEvent::Kind::Move:
        // A move with no button or touch down is dropped along with its Layout, because continue
        // goes on to the next pointer event.
        if (!Pointer::GetMouseButton(0) && Pointer::touchCount() == 0) continue;
        e.type = EventType::MouseDrag;
        e.delta = {p.delta.x, -p.delta.y};
        break;
      case PointerEvent::Kind::Scroll:
        e.type = EventType::ScrollWheel;
        e.delta = {p.delta.x, p.delta.y};
        break;
    }
    // Each event gets its own Layout because handling the previous one may have changed what the
    // callbacks show. A press and a release in one frame make six passes per callback.
    Event layout;
    layout.type = EventType::Layout;
    layout.mousePosition = e.mousePosition;
    events.push_back(layout);
    events.push_back(e);
  }
  Event layout;
  layout.type = EventType::Layout;
  Event repaint;
  repaint.type = EventType::Repaint;
  Vector2 mouse = Pointer::mousePosition();
  layout.mousePosition = repaint.mousePosition = {mouse.x, screen_h - mouse.y};
  events.push_back(layout);
  events.push_back(repaint);

  S().building.clear();
  for (const auto& ev : events) {
    // Snapshot: callbacks may register or unregister while they run.
    std::vector<CallbackEntry> cbs = S().callbacks;
    for (size_t i = 0; i < cbs.size(); ++i) {
      const auto& cb = cbs[i];
      // Checked before every call, since an earlier callback or pass may have destroyed the owner.
      // Entries without an owner have no token and run regardless.
      if (cb.life && !cb.life->alive) continue;
      // Each callback starts from a fresh copy, so using up the event in one does not hide it from
      // the next.
      S().event = ev;
      S().in_pass = true;
      S().callback_index = cb.id;
      ResetPassState();
      try {
        cb.fn();
      } catch (const ExitGUIException&) {
        // the callback ended its pass
      } catch (const std::exception& e) {
        Debug::LogException(e);
      }
      S().in_pass = false;
    }
  }
  // Replaces the whole list, so references into the previous frame's records end here.
  S().records = std::move(S().building);
  S().building.clear();
  ResetPassState();
  Pointer::EndFrame();
}

const std::vector<GUIDrawRecord>& GUIRunner::Records() { return S().records; }

std::vector<GUIDrawRecord> GUIRunner::Find(GUIDrawRecord::Kind kind, const std::string& text) {
  std::vector<GUIDrawRecord> out;
  for (const auto& r : S().records) {
    if (r.kind == kind && r.text == text) out.push_back(r);
  }
  return out;
}

// Runs through g_reset when an engine is created or destroyed, so callbacks, measurements and a
// half-finished click don't carry over to the next engine.
void GUIRunner::Reset() {
  State& s = S();
  s.callbacks.clear();
  s.records.clear();
  s.building.clear();
  s.measures.clear();
  s.cross_measures.clear();
  s.content_extent.clear();
  s.hot_control = 0;
  // Must be cleared: a new engine could reuse the old address, and AttachToEngine would then skip
  // adding its hook.
  s.attached = nullptr;
  s.hook_id = -1;
  s.in_pass = false;
  ResetPassState();
  SetBuiltInStyles(GUISkin::Default());  // callbacks may have changed the built-in skin
}

}  // namespace engine

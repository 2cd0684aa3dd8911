#pragma once
// The immediate-mode GUI stand-in. Callbacks registered with GUIRunner run once
// per event of the frame's GUI phase (a Layout pass, one pass per pointer
// event, and a Repaint pass); the Repaint pass records what is drawn (areas,
// labels, buttons, toggles, boxes, textures, scroll views) in screen pixels,
// through GUI.matrix, with the colours and styles in force, for tests to read.
// Clicks come from engine::Pointer: a button reports true on the release of a
// press that began on it. Main thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/render/texture.h"

namespace engine {

struct GUIStyle {
  std::string name;
  Ref<Texture2D> background;
  Color textColor = Color::White();
  float fixedWidth = 0;   // 0: not fixed
  float fixedHeight = 0;  // 0: not fixed
  int fontSize = 0;       // 0: the default (13)
  bool wordWrap = false;

  static const GUIStyle& none();
};

class GUISkin : public Object {
 public:
  GUISkin();
  explicit GUISkin(std::string name);
  GUIStyle box, button, label, toggle, scrollView, textField;
  std::vector<GUIStyle> customStyles;
  // The custom style of that name, or null.
  const GUIStyle* FindStyle(const std::string& name) const;
  // The built-in skin.
  static GUISkin& Default();
};

struct GUIContent {
  std::string text;
  Ref<Texture2D> image;
  GUIContent() = default;
  GUIContent(std::string t) : text(std::move(t)) {}  // NOLINT
  GUIContent(const char* t) : text(t ? t : "") {}     // NOLINT
  GUIContent(Texture2D* tex) : image(tex) {}          // NOLINT
  GUIContent(Ref<Texture2D> tex) : image(std::move(tex)) {}  // NOLINT
};

enum class EventType { MouseDown = 0, MouseUp = 1, MouseDrag = 3, ScrollWheel = 6, Repaint = 7, Layout = 8, Used = 12, Ignore = 11 };

class Event {
 public:
  EventType type = EventType::Ignore;
  Vector2 mousePosition;  // GUI space: pixels from the top-left, before GUI.matrix
  Vector2 delta;
  int button = 0;
  void Use() { type = EventType::Used; }
  // The event being processed, or null outside the GUI phase.
  static Event* current();
};

// What the Repaint pass drew.
struct GUIDrawRecord {
  enum class Kind { Area, Box, Label, Button, Toggle, Texture, ScrollView };
  Kind kind = Kind::Label;
  Rect rect;          // screen pixels (through GUI.matrix), origin top-left
  Rect guiRect;       // before the matrix
  std::string text;
  const Texture2D* texture = nullptr;
  std::string style;  // the style's name
  Color color = Color::White();
  Color contentColor = Color::White();
  Color backgroundColor = Color::White();
  Color textColor = Color::White();  // the style's text colour
  bool value = false;                // a toggle's state
  Rect clip;                         // the scroll view clipping it (screen), or the screen
  bool visible = true;               // false when entirely clipped away
};

class ExitGUIException : public std::exception {
 public:
  const char* what() const noexcept override { return "ExitGUIException"; }
};

class GUILayoutOption {
 public:
  enum class Kind { Width, Height, ExpandWidth, ExpandHeight, MinWidth, MinHeight };
  Kind kind;
  float value;
};

class GUI {
 public:
  static Color color();
  static void SetColor(Color c);
  static Color backgroundColor();
  static void SetBackgroundColor(Color c);
  static Color contentColor();
  static void SetContentColor(Color c);
  static Matrix4x4 matrix();
  static void SetMatrix(const Matrix4x4& m);
  static GUISkin* skin();
  static void SetSkin(GUISkin* skin);  // null: the default skin
  static bool enabled();
  static void SetEnabled(bool on);

  static void Label(const Rect& r, const GUIContent& content);
  static void Label(const Rect& r, const GUIContent& content, const GUIStyle& style);
  static void Box(const Rect& r, const GUIContent& content);
  static void Box(const Rect& r, const GUIContent& content, const GUIStyle& style);
  static bool Button(const Rect& r, const GUIContent& content);
  static bool Button(const Rect& r, const GUIContent& content, const GUIStyle& style);
  static bool Toggle(const Rect& r, bool value, const GUIContent& content);
  static bool Toggle(const Rect& r, bool value, const GUIContent& content, const GUIStyle& style);
  static void DrawTexture(const Rect& r, const Texture2D* texture);
  static Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& view);
  static void EndScrollView();
  // Ends the current GUI pass of the calling callback.
  [[noreturn]] static void ExitGUI();
};

class GUILayout {
 public:
  using Options = std::initializer_list<GUILayoutOption>;
  static GUILayoutOption Width(float w) { return {GUILayoutOption::Kind::Width, w}; }
  static GUILayoutOption Height(float h) { return {GUILayoutOption::Kind::Height, h}; }
  static GUILayoutOption ExpandWidth(bool e) { return {GUILayoutOption::Kind::ExpandWidth, e ? 1.0f : 0.0f}; }
  static GUILayoutOption ExpandHeight(bool e) { return {GUILayoutOption::Kind::ExpandHeight, e ? 1.0f : 0.0f}; }

  static void BeginArea(const Rect& r);
  static void BeginArea(const Rect& r, const GUIStyle& style);
  static void EndArea();
  static void BeginHorizontal(Options options = {});
  static void BeginHorizontal(const GUIStyle& style, Options options = {});
  static void EndHorizontal();
  static void BeginVertical(Options options = {});
  static void BeginVertical(const GUIStyle& style, Options options = {});
  static void EndVertical();
  static void Space(float pixels);
  static void FlexibleSpace();
  static void Label(const GUIContent& content, Options options = {});
  static void Label(const GUIContent& content, const GUIStyle& style, Options options = {});
  static void Box(const GUIContent& content, Options options = {});
  static void Box(const GUIContent& content, const GUIStyle& style, Options options = {});
  static bool Button(const GUIContent& content, Options options = {});
  static bool Button(const GUIContent& content, const GUIStyle& style, Options options = {});
  static bool Toggle(bool value, const GUIContent& content, Options options = {});
  static bool Toggle(bool value, const GUIContent& content, const GUIStyle& style, Options options = {});
  static Vector2 BeginScrollView(Vector2 scroll, Options options = {});
  static Vector2 BeginScrollView(Vector2 scroll, const GUIStyle& style, Options options = {});
  static void EndScrollView();
};

class GUILayoutUtility {
 public:
  // The rectangle of the last layout element (GUI space).
  static Rect GetLastRect();
  // Reserves a rectangle in the current layout group for content in a style.
  static Rect GetRect(const GUIContent& content, const GUIStyle& style, GUILayout::Options options = {});
};

class GUIRunner {
 public:
  using Callback = std::function<void()>;
  // Registers an OnGUI callback, run while `owner` is alive (null: always). Returns an id.
  static int Register(Callback callback, const Object* owner = nullptr);
  static void Unregister(int id);
  static int CallbackCount();

  // One GUI phase: Layout, each pointer event of the frame, Repaint; then the
  // pointer moves to the next frame. The engine's GUI phase hook calls it.
  static void RunFrame();
  // Makes the current Engine run RunFrame in its GUI phase (done on first Register).
  static void AttachToEngine();

  // What the last Repaint drew, in order.
  static const std::vector<GUIDrawRecord>& Records();
  // Records of a kind with exactly that text (tests).
  static std::vector<GUIDrawRecord> Find(GUIDrawRecord::Kind kind, const std::string& text);
  static void Reset();
};

}  // namespace engine

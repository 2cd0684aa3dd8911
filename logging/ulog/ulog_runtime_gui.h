#pragma once
// The in-game console: a small "Console" button over the game and, when
// pressed, a full-screen console with kind filters, the cached messages and a
// detail panel, drawn with the immediate-mode GUI in reference units of 854 x 480.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "logging/ulog/ulog_cache.h"
#include "platform/engine/gui/gui.h"
#include "platform/engine/objects/component.h"

namespace ULog {

class ULogRuntimeGUI : public engine::Behaviour {
 public:
  struct Styles {
    engine::Ref<engine::Texture2D> imageLine, backgroundSelected, iconInfo, iconWarn, iconError, imageClose, background;
  };

  static constexpr float ToolBarHeight = 30;
  static constexpr float LogDetailPanelHeight = 200;
  static constexpr const char* NAME_OF_CONSOLE = "Console";
  static constexpr engine::Color ColorLog{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  static constexpr engine::Color ColorWarn{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
  static constexpr engine::Color ColorError{1.0f, 0.0f, 0.0f, 1.0f};

  // Finds the input event system the console switches off while open (none by default).
  static std::function<engine::Behaviour*()> FindEventSystem;

  class GUITouch {
   public:
    // Per frame: returns the drag since the press (zero when nothing is held).
    engine::Vector2 Update();
    engine::Vector2 downPos() const { return _downPos; }
    bool pressed() const { return pressed_; }

   private:
    engine::Vector2 _downPos;
    engine::Vector2 _mousePosition;
    bool pressed_ = false;
  };

  class LogPanel {
   public:
    struct RenderConfig {
      float preHeight = 0, postHeight = 0;
      int renderStartIndex = 0, renderEndIndex = -1;
    };
    static constexpr float ItemHeight = 20;

    LogPanel(engine::Rect position, const Styles* images, engine::Vector2 scale);
    void Draw(const engine::GUISkin* skin);
    void Update();  // drag scrolling
    void SetPosition(engine::Rect r) { _position = r; }
    void SetLogTypeEnable(engine::LogType type, bool on);
    bool IsShown(engine::LogType type) const;
    void LocateToEnd() { _locateToEnd = true; }
    const RenderConfig& renderConfig() const { return _renderConfig; }
    engine::Vector2 scrollPosition() const { return _scrollPosition; }
    void SetScrollPosition(engine::Vector2 v) { _scrollPosition = v; }
    int selectLogIndex() const { return _selectLogIndex; }
    // The entry at a cache index as the panel last drew it; null outside the list.
    const ULogCache::Entry* EntryAt(int index) const;
    std::function<void(int)> onLogSelect;

   private:
    void ComputeRenderConfig(const std::vector<std::shared_ptr<const ULogCache::Entry>>& entries);
    // The cache's entries, taken again only when the cache has changed.
    const std::vector<std::shared_ptr<const ULogCache::Entry>>& Entries();

    engine::Rect _position;
    engine::Vector2 _scrollPosition;
    engine::Vector2 _oldDrag;
    const Styles* _images;
    GUITouch _guiTouch;
    std::map<engine::LogType, bool> _isLogTypeEnable;
    engine::Vector2 _screenFitScaleFactor;
    int _selectLogIndex = -1;
    bool _locateToEnd = false;
    RenderConfig _renderConfig;
    std::vector<std::shared_ptr<const ULogCache::Entry>> entries_;
    uint64_t entries_version_ = UINT64_MAX;
  };

  class LogTypeTabs {
   public:
    explicit LogTypeTabs(const Styles* images) : _images(images) {}
    void Draw(const engine::GUISkin* skin);
    bool IsSelected(engine::LogType t) const { return _selected.count(t) != 0; }
    std::function<void(engine::LogType, bool)> onStateUpdate;

   private:
    std::vector<engine::LogType> _types{engine::LogType::Log, engine::LogType::Warning, engine::LogType::Error};
    std::set<engine::LogType> _selected{engine::LogType::Log, engine::LogType::Warning, engine::LogType::Error};
    const Styles* _images;
  };

  class LogDetailPanel {
   public:
    explicit LogDetailPanel(const Styles* images) : _images(images) {}
    void Draw(const engine::GUISkin* skin);
    void SetEnable(bool enable);
    bool enable() const { return _enable; }
    std::string text;
    std::function<void(bool)> onStateUpdate;

   private:
    const Styles* _images;
    bool _enable = false;
    engine::Vector2 _scrollPosition;
  };

  // Scene-supplied settings.
  Styles _style;
  engine::Ref<engine::GUISkin> _guiSkin;
  bool _printFPS = false;
  int _avgFrameCount = 100;

  bool isConsoleOpen() const { return _isConsoleOpen; }
  void SetConsoleOpen(bool open);
  int fps() const;

  LogPanel* logPanel() { return _logPanel.get(); }
  LogTypeTabs* tabs() { return _tabs.get(); }
  LogDetailPanel* logDetailPanel() { return _logDetailPanel.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The body of one GUI event.
  void DrawGUI();

 private:
  engine::Vector2 _screenFitScaleFactor{1, 1};
  std::unique_ptr<LogPanel> _logPanel;
  std::unique_ptr<LogTypeTabs> _tabs;
  std::unique_ptr<LogDetailPanel> _logDetailPanel;
  bool _isConsoleOpen = false;
  engine::Ref<engine::Behaviour> _eventSystem;
  float _avgFrameDuration = 0;
  float _lastFpsTime = 0;
  int _frameCount = 0;
  int gui_id_ = 0;
};

}  // namespace ULog

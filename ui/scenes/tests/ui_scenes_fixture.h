/*
 * Supplies the shared ground for the UI scene tests: an engine fixture plus component types whose
 * settings are fixed in their constructors. The make helpers create a UI object under a parent and
 * add a component to it, passing the settings through AddComponent. Assembly events can be
 * collected as strings, so that a test compares a whole sequence in one check.
 */
#pragma once
// A started engine with the layers "UI" (5) and "InvisibleUI" (8), the UI
// scene types registered, and helpers that make configured nodes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"
#include "ui/scenes/ui_assembly.h"
#include "ui/scenes/ui_camera.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_scene.h"
#include "ui/scenes/ui_scenes_types.h"
#include "ui/scenes/ui_visiblity.h"

namespace uitest {

using Mode = UDesign::UIVisiblity::VisibleControlMode;
using EventType = UIAssembly::UIEventType;

// A node type configured before its creation callback runs (as scene data would).
template <class Base>
struct Configured : Base {
  // The fields are written directly, not through setters, because the node is not initialised yet
  // and nothing may be shown or hidden here. The base constructor has already run, so a mode
  // chosen there, such as the one UIAssembly sets, is overridden.
  explicit Configured(Mode mode, bool defaultVisible) {
    this->_visibleCtrlMode = mode;
    this->_defaultVisible = defaultVisible;
  }
};
using Node = Configured<UDesign::UIVisiblity>;
using Assembly = Configured<UIAssembly>;

struct PageSettings {
  bool visible = true;
  UIPage::PageType type = UIPage::PageType::FullScreen;
  UIPage::SortOrderStrategy sort = UIPage::SortOrderStrategy::Auto;
  UIPage::UnloadStrategy unload = UIPage::UnloadStrategy::Never;
  bool overrideSorting = false;
  int order = 0;
  UIPage::CustomSortOrderMode orderMode = UIPage::CustomSortOrderMode::Absoulute;
};

struct Page : UIPage {
  explicit Page(const PageSettings& s) {
    _defaultVisible = s.visible;
    set_pageType(s.type);
    set_sortStrategy(s.sort);
    set_unloadStrategy(s.unload);
    set_overrideSorting(s.overrideSorting);
    set_sortingOrder(s.order);
    set_customSortOrderMode(s.orderMode);
  }
};

class UIScenesTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& config) override { config.user_layers = {{8, "InvisibleUI"}}; }
  void SetUp() override {
    EngineFixture::SetUp();
    // Comes after the base SetUp, since registration needs the started engine.
    RegisterUIScenesTypes();
  }

 public:
  static constexpr int kUI = 5;
  static constexpr int kInvisible = 8;

  template <class T = Node>
  T* MakeNode(const std::string& name, engine::SceneObject* parent, Mode mode, bool visible) {
    // T must be constructible from a mode and a visible flag, as the Configured types are. A null
    // parent makes a root object.
    return engine::SceneObject::CreateUI(name, parent)->AddComponent<T>(mode, visible);
  }
  Page* MakePage(const std::string& name, engine::SceneObject* parent, const PageSettings& settings = {}) {
    return engine::SceneObject::CreateUI(name, parent)->AddComponent<Page>(settings);
  }
  // Records "<object>:<event>" for every assembly event.
  void RecordEvents() {
    // There is one hook for all assemblies, so this replaces a hook set earlier and also records
    // assemblies the test did not make itself.
    UIAssembly::set_onAssemblyEvent([this](UIAssembly* a, EventType t, const UIAssembly::Options&) {
      events.push_back(a->Name() + ":" + kEventNames[static_cast<int>(t)]);
    });
  }
  // Indexed by the numeric value of UIEventType, so the order must follow that enum; a new event
  // needs its name at the same position.
  static constexpr const char* kEventNames[] = {"Awake",     "OnShow",    "OnHide",  "OnFocused",
                                                "OnLostFocus", "OnEnable", "OnDisable", "OnPopup",
                                                "OnDestroy",  "OnVisible", "OnInVisible"};
  std::vector<std::string> events;
};

}  // namespace uitest

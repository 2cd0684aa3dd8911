/*
 * Binds the UI classes to the engine's type system: their serialized fields, and the methods,
 * properties and hooks that scripts can use. RegisterUIScenesTypes is the entry point; it calls
 * the RegisterType functions, which register base types before the types derived from them and
 * keep their result in a static. The helpers at the top turn script functions into native
 * listeners and hooks. They keep the identity of a function, so that a listener can be removed
 * again, and they turn script errors into exceptions where a transition has to fail.
 */
#include "ui/scenes/ui_scenes_types.h"

#include "ui/scenes/transition_queue.h"
#include "ui/scenes/ui_scene_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/promise/promise.h"
#include "core/update/update_node.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/stack_call.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "ui/scenes/event_system_manager.h"
#include "ui/scenes/script_hook.h"
#include "ui/scenes/ui_assembly.h"
#include "ui/scenes/ui_camera.h"
#include "ui/scenes/ui_page.h"
#include "ui/scenes/ui_page_types.h"
#include "ui/scenes/ui_scene.h"
#include "ui/scenes/ui_scene_manager.h"

using engine::TypeBuilder;
using ui_scenes_detail::HookOf;
using ui_scenes_detail::HookValue;
using ui_scenes_detail::ScriptFn;
using ui_scenes_detail::ScriptHook;
using Options = UIAssembly::Options;
using EventType = UIAssembly::UIEventType;

namespace {

// Second part of the key of a script listener. It is the same for every listener made by
// ListenerOf, so two of them differ by the function's identity alone.
constexpr uint64_t kScriptListenerKey = 0x5549417373656d62ull;

// The listener standing for a script function: equal for the same function,
// so Off(f) removes what On(f) added.
UIAssembly::Listener ListenerOf(const ScriptFn& f) {
  // A nil function gives an empty listener.
  if (!f) return {};
  // The key is needed because the lambda is a new object on each call and could not be compared.
  // The lambda holds the script function, which keeps it available for as long as the listener is
  // registered.
  return UIAssembly::Listener::Keyed(f->Identity(), kScriptListenerKey,
                                     [f](const Options& o) { engine::reflection::CallScript<void>(*f, o); });
}

// Builds a new array for every read, so a script that changes the array it received does not
// change the manager's own list.
engine::Value ArrayOf(const std::vector<UIScene*>& scenes) {
  std::vector<engine::Value> values;
  values.reserve(scenes.size());
  for (UIScene* s : scenes) values.emplace_back(engine::Ref<engine::Object>(s));
  return engine::Value(std::make_shared<Tarn::Task::ValueArray>(std::move(values)));
}

// A script function as a transition hook. A listener that throws fails the
// transition, so a script error is raised again as an exception with the
// script's text (the binding has reported it already).
struct ScriptTransitionHook {
  // A named type instead of a lambda, so that the property getters can ask HookValue for exactly
  // this kind of hook and hand the script function back.
  ScriptFn fn;
  void operator()(const std::shared_ptr<const PageTransitionEventArgs>& e) const {
    engine::ScriptCallFrame frame;
    engine::CallStack* s = fn->Begin(frame);
    // A refused call counts as a listener that did nothing: no exception is thrown and the
    // transition goes on.
    if (!s) return;  // refused (not the VM's thread) and logged by the binding
    std::string error;
    {
      // Ends the call on both ways out of the block, the early return on success and the fall
      // through to the error. The frame is declared outside, so it still exists when End runs.
      struct Ender {
        engine::ScriptFunction& f;
        engine::CallStack& s;
        ~Ender() { f.End(s); }
      } ender{*fn, *s};
      // The cast serves the PushHost call alone. Scripts still cannot write to the event, because
      // its fields are registered as read-only.
      s->PushHost(std::const_pointer_cast<PageTransitionEventArgs>(e));
      if (fn->Call(*s, 1)) return;
      std::string_view text;
      // The text is copied into a string of its own while the call is still open, as the view
      // refers to memory this function does not own. A missing or empty message is replaced, so
      // the exception has some text in every case.
      error = s->GetString(0, text) && !text.empty() ? std::string(text) : std::string("script error");
    }
    // Thrown after the block, when the script call has been closed by Ender.
    throw engine::Exception(error);
  }
};

// Nil becomes an empty hook, which is how a script clears one. Wrapping nil in
// ScriptTransitionHook instead would lead to a call through a null function.
UIScene::PageTransitionHook TransitionHookOf(ScriptFn f) {
  if (!f) return {};
  return ScriptTransitionHook{std::move(f)};
}

}  // namespace

// These lookups go through the registry instead of a RegisterType of the class itself, so they
// depend on the registration having run. UIDisplayOptions and UIEventRuntimeEntry are registered
// by UIAssembly::RegisterType, SyncExecuteQueue and OrderAllocator by UIScene::RegisterType.
const engine::TypeInfo* UIDisplayOptions::GetTypeInfo() const { return engine::TypeRegistry::Of<UIDisplayOptions>(); }
const engine::TypeInfo* UIAssembly::UIEventRuntimeEntry::GetTypeInfo() const {
  return engine::TypeRegistry::Of<UIAssembly::UIEventRuntimeEntry>();
}
const engine::TypeInfo* UIScene::PageNode::GetTypeInfo() const { return engine::TypeRegistry::Of<UIScene::PageNode>(); }
const engine::TypeInfo* UIScene::SyncExecuteQueue::GetTypeInfo() const {
  return engine::TypeRegistry::Of<UIScene::SyncExecuteQueue>();
}
const engine::TypeInfo* UIScene::OrderAllocator::GetTypeInfo() const {
  return engine::TypeRegistry::Of<UIScene::OrderAllocator>();
}

// The static reference is initialised by the first call, and later calls return the same type
// info. This lets derived types call it freely to make sure their base is registered, whatever the
// order in which the types are first needed.
const engine::TypeInfo& UDesign::UIVisiblity::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // The base class and the component types used by the fields below come first, so that the
    // description refers to types already registered.
    engine::UIBehaviour::RegisterType();
    engine::Canvas::RegisterType();
    engine::GraphicRaycaster::RegisterType();
    using Mode = VisibleControlMode;
    // The first name is the one in the type system, with a plus sign for nesting; ScriptName gives
    // the dotted path that scripts write. The other nested types in this file follow the same
    // pattern.
    TypeBuilder<Mode>("UDesign.UIVisiblity+VisibleControlMode")
        .ScriptName("UDesign.UIVisiblity.VisibleControlMode")
        .Enum("GameObjectActive", Mode::GameObjectActive)
        .Enum("TransformScale", Mode::TransformScale)
        .Enum("Canvas", Mode::Canvas)
        .Done();
    // Serialized entries expose private members to the engine under the given strings, while
    // scripts go through the methods and properties. onVisibleChangeInHierarchy can be set but not
    // read back. visible and visibleControlMode go through their setters, so assigning them from a
    // script runs the same code as a native call.
    return TypeBuilder<UIVisiblity>("UDesign.UIVisiblity")
        .Base<engine::UIBehaviour>()
        .Serialized("_visibleCtrlMode", &UIVisiblity::_visibleCtrlMode)
        .Serialized("_defaultVisible", &UIVisiblity::_defaultVisible)
        .Serialized("_canvas", &UIVisiblity::_canvas)
        .Serialized("_raycaster", &UIVisiblity::_raycaster)
        .Method("EnsureCanvas", &UIVisiblity::EnsureCanvas)
        .Method("EnsureGraphicRaycaster", &UIVisiblity::EnsureGraphicRaycaster)
        .StaticMethod("FindParentUIVisiblity", &UIVisiblity::FindParentUIVisiblity, {"go", "includeSelf"})
        .WriteOnly("onVisibleChangeInHierarchy",
                   [](UIVisiblity& v, std::function<void(bool)> f) { v.set_onVisibleChangeInHierarchy(std::move(f)); })
        .ReadOnly("canvas", &UIVisiblity::canvas)
        .Property("visibleControlMode", &UIVisiblity::visibleControlMode, &UIVisiblity::set_visibleControlMode)
        .ReadOnly("visibleInHierarchy", [](UIVisiblity& v) { return v.visibleInHierarchy(); })
        .Property("visible", [](UIVisiblity& v) { return v.visible(); }, [](UIVisiblity& v, bool b) { v.set_visible(b); })
        .Done();
  }();
  return t;
}

const engine::TypeInfo& UIAssembly::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // Registers the base class, which in turn registers its own base, and the event type held by
    // the serialized entries.
    UIVisiblity::RegisterType();
    engine::UIEvent<>::RegisterType();
    // Scripts can create these options and pass them to Show, Hide, Focus or LostFocus. The C++
    // transitions fill the same fields themselves, for example withoutFocus for the lower pages of
    // a back step.
    TypeBuilder<UIDisplayOptions>("UIDisplayOptions")
        .Constructor<>()
        .Field("userData", &UIDisplayOptions::userData)
        .Field("moveToTop", &UIDisplayOptions::moveToTop)
        .Field("siblingIndex", &UIDisplayOptions::siblingIndex)
        .Field("withoutFocus", &UIDisplayOptions::withoutFocus)
        .Done();
    // Scripts pass these values to On, Off, Once and FireEvent. The strings are what scripts refer
    // to, so renaming one breaks the scripts that use it, even if the C++ enum stays the same.
    TypeBuilder<EventType>("UIAssembly+UIEventType")
        .ScriptName("UIAssembly.UIEventType")
        .Enum("Awake", EventType::Awake)
        .Enum("OnShow", EventType::OnShow)
        .Enum("OnHide", EventType::OnHide)
        .Enum("OnFocused", EventType::OnFocused)
        .Enum("OnLostFocus", EventType::OnLostFocus)
        .Enum("OnEnable", EventType::OnEnable)
        .Enum("OnDisable", EventType::OnDisable)
        .Enum("OnPopup", EventType::OnPopup)
        .Enum("OnDestroy", EventType::OnDestroy)
        .Enum("OnVisible", EventType::OnVisible)
        .Enum("OnInVisible", EventType::OnInVisible)
        .Done();
    // Both listener methods wrap the script function anew. RemoveListener still finds the entry
    // that AddListener made, because ListenerOf gives equal keys for the same function.
    TypeBuilder<UIEventRuntimeEntry>("UIAssembly+UIEventRuntimeEntry")
        .ScriptName("UIAssembly.UIEventRuntimeEntry")
        .Method("AddListener", [](UIEventRuntimeEntry& e, ScriptFn f) { e.AddListener(ListenerOf(f)); })
        .Method("RemoveListener", [](UIEventRuntimeEntry& e, ScriptFn f) { e.RemoveListener(ListenerOf(f)); })
        .Method("Invoke", [](UIEventRuntimeEntry& e, Options o) { e.Invoke(o); })
        .ReadOnly("eventType", &UIEventRuntimeEntry::eventType)
        .Done();
    // This entry and the list below have serialized fields and no script methods: they carry the
    // events set up in the asset, and scripts work through UIAssembly instead.
    TypeBuilder<UIEventEntry>("UIAssembly+UIEventEntry")
        .ScriptName("UIAssembly.UIEventEntry")
        .Serialized("_eventType", &UIEventEntry::_eventType)
        .Serialized("_evt", &UIEventEntry::_evt)
        .Done();
    TypeBuilder<UIEvents>("UIAssembly+UIEvents")
        .ScriptName("UIAssembly.UIEvents")
        .Serialized("_eventList", &UIEvents::_eventList)
        .Done();
    // Show and Hide are registered twice under one name, with the signature as template argument
    // to pick the C++ overload, so scripts may leave out the options. On, Off and Once pass
    // through ListenerOf and therefore match by function: after On(type, f), Off(type, f) with the
    // same f removes it, while a second function with the same body does not match.
    // onAssemblyEvent is static and so shared by the assemblies.
    return TypeBuilder<UIAssembly>("UIAssembly")
        .Base<UIVisiblity>()
        .Serialized("_uiEvents", &UIAssembly::_uiEvents)
        .Method("FireEvent", &UIAssembly::FireEvent, {"type", "options"})
        .Method("On", [](UIAssembly& a, EventType type, ScriptFn f) { a.On(type, ListenerOf(f)); })
        .Method("Off", [](UIAssembly& a, EventType type, ScriptFn f) { a.Off(type, ListenerOf(f)); })
        .Method("Once", [](UIAssembly& a, EventType type, ScriptFn f) { a.Once(type, ListenerOf(f)); })
        .Method("EnsureUIEvent", &UIAssembly::EnsureUIEvent, {"type"})
        .ReadOnly("onShow", &UIAssembly::onShow)
        .ReadOnly("onHide", &UIAssembly::onHide)
        .ReadOnly("onDisable", &UIAssembly::onDisable)
        .Method<void()>("Show", &UIAssembly::Show)
        .Method<void(const Options&)>("Show", &UIAssembly::Show, {"options"})
        .Method<void()>("Hide", &UIAssembly::Hide)
        .Method<void(const Options&)>("Hide", &UIAssembly::Hide, {"options"})
        .Method("Focus", &UIAssembly::Focus, {"options"})
        .Method("LostFocus", &UIAssembly::LostFocus, {"options"})
        .Method("UpdateLayer", &UIAssembly::UpdateLayer, {"siblingIndex"})
        .Method("AddWarmTask",
                [](UIAssembly& a, ScriptFn f) {
                  // Nil is ignored here, so no task is added that would later call a null
                  // function.
                  if (!f) return;
                  // The task keeps the script function and calls it when warming asks for it, not
                  // at registration. The function has to return a promise, since its result is
                  // converted to one.
                  a.AddWarmTask([f] {
                    return engine::reflection::CallScript<Tarn::Task::Promise::Ptr>(*f);
                  });
                })
        .Method("WarmAsync", &UIAssembly::WarmAsync)
        .ReadOnly("isWarmed", &UIAssembly::isWarmed)
        .Method("Destroy", &UIAssembly::Destroy)
        .ReadOnly("isVisible", &UIAssembly::isVisible)
        .ReadOnly("isFocused", &UIAssembly::isFocused)
        .ReadOnly("hasAwake", &UIAssembly::hasAwake)
        .ReadOnly("aboutToDestroy", &UIAssembly::aboutToDestroy)
        .ReadOnly("scene", &UIAssembly::scene)
        .ReadOnly("attachedUIAssembly", &UIAssembly::attachedUIAssembly)
        .StaticProperty("onAssemblyEvent", &UIAssembly::onAssemblyEvent,
                        [](AssemblyEvent hook) { UIAssembly::set_onAssemblyEvent(std::move(hook)); })
        .Done();
  }();
  return t;
}

const engine::TypeInfo& UIPage::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // Registers UIAssembly, and through it UIVisiblity, before the page is described as derived
    // from it.
    UIAssembly::RegisterType();
    TypeBuilder<UnloadStrategy>("UIPage+UnloadStrategy")
        .ScriptName("UIPage.UnloadStrategy")
        .Enum("Never", UnloadStrategy::Never)
        .Enum("WhenPop", UnloadStrategy::WhenPop)
        .Enum("WhenHide", UnloadStrategy::WhenHide)
        .Enum("Auto", UnloadStrategy::Auto)
        .Done();
    // The numeric value of the page type also matters outside scripts: ShowLoaded passes it to
    // PageStack::Push as an integer.
    TypeBuilder<PageType>("UIPage+PageType")
        .ScriptName("UIPage.PageType")
        .Enum("FullScreen", PageType::FullScreen)
        .Enum("Dialog", PageType::Dialog)
        .Done();
    TypeBuilder<SortOrderStrategy>("UIPage+SortOrderStrategy")
        .ScriptName("UIPage.SortOrderStrategy")
        .Enum("None", SortOrderStrategy::None)
        .Enum("Auto", SortOrderStrategy::Auto)
        .Enum("Custom", SortOrderStrategy::Custom)
        .Done();
    // As with the other enums, scripts use exactly these strings, so their spelling is part of the
    // script interface.
    TypeBuilder<CustomSortOrderMode>("UIPage+CustomSortOrderMode")
        .ScriptName("UIPage.CustomSortOrderMode")
        .Enum("Absoulute", CustomSortOrderMode::Absoulute)
        .Enum("Relative", CustomSortOrderMode::Relative)
        .Done();
    // The sorting settings are serialized but have no script properties; of the serialized
    // settings, scripts can read pageType and unloadStrategy, and neither can be assigned. What
    // UIAssembly registers, such as Show and WarmAsync, is inherited through Base and not
    // repeated.
    return TypeBuilder<UIPage>("UIPage")
        .Base<UIAssembly>()
        .Serialized("_unloadStrategy", &UIPage::_unloadStrategy)
        .Serialized("_pageType", &UIPage::_pageType)
        .Serialized("_overrideSorting", &UIPage::_overrideSorting)
        .Serialized("_sortStrategy", &UIPage::_sortStrategy)
        .Serialized("_sortingLayer", &UIPage::_sortingLayer)
        .Serialized("_sortingOrder", &UIPage::_sortingOrder)
        .Serialized("_customSortOrderMode", &UIPage::_customSortOrderMode)
        .ReadOnly("pageType", &UIPage::pageType)
        .ReadOnly("unloadStrategy", &UIPage::unloadStrategy)
        .Method("UpdateSorting", &UIPage::UpdateSorting)
        .Method("EnsureUpdateNode", &UIPage::EnsureUpdateNode)
        .Method("RemoveFromScene", &UIPage::RemoveFromScene)
        .Method("RemoveSelfFromScene", &UIPage::RemoveSelfFromScene)
        .Done();
  }();
  return t;
}

const engine::TypeInfo& UIScene::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // SceneEvent below derives from EnumableTarnEventsBase, so the event entry and that base are
    // registered before it.
    UDesign::Action::EnumableTarnEventEntry::RegisterType();
    UDesign::Action::EnumableTarnEventsBase::RegisterType();
    TypeBuilder<UIScene::EventType>("UIScene+EventType")
        .ScriptName("UIScene.EventType")
        .Enum("BeginToPageAsync", UIScene::EventType::BeginToPageAsync)
        .Enum("EndToPageAsync", UIScene::EventType::EndToPageAsync)
        .Done();
    // Apply hands the builder to the Describe function of the event class, which adds its own
    // entries to the description.
    TypeBuilder<UIScene::SceneEvent>("UIScene+SceneEvent")
        .ScriptName("UIScene.SceneEvent")
        .Base<UDesign::Action::EnumableTarnEventsBase>()
        .Apply(UIScene::SceneEvent::Describe<UIScene::SceneEvent>)
        .Done();
    // Scripts can create their own queue. The lambda takes the action by value and moves it in, so
    // the queue gets its own function object.
    TypeBuilder<UIScene::SyncExecuteQueue>("UIScene+SyncExecuteQueue")
        .ScriptName("UIScene.SyncExecuteQueue")
        .Constructor()
        .Method("Queue", [](UIScene::SyncExecuteQueue& q, std::function<void()> action) { q.Queue(std::move(action)); },
                {"action"})
        .ReadOnly("executing", &UIScene::SyncExecuteQueue::executing)
        .Done();
    // Constructible from scripts like the queue above, with the two calls bound directly to the
    // C++ members.
    TypeBuilder<UIScene::OrderAllocator>("UIScene+OrderAllocator")
        .ScriptName("UIScene.OrderAllocator")
        .Constructor()
        .Method("Request", &UIScene::OrderAllocator::Request)
        .Method("Release", &UIScene::OrderAllocator::Release)
        .Done();
    // currentPageID is null when there is no current page, while FindPageIDByStackIndex returns an
    // empty string for a missing entry, so scripts must test the two differently. The Promise
    // methods go through the transition queue; EnsurePage loads and attaches at once and leaves
    // the stack alone. onPageTransition belongs to one scene, the other three hooks are static.
    // The transition hooks use ScriptTransitionHook so that a script error fails the transition,
    // the recover hooks the general ScriptHook.
    return TypeBuilder<UIScene>("UIScene")
        .Base<engine::Behaviour>()
        .Serialized("defaultUIPage", &UIScene::defaultUIPage)
        .Serialized("saveStateWhenDestroy", &UIScene::saveStateWhenDestroy)
        .Serialized("_disableTouchInTrans", &UIScene::_disableTouchInTrans)
        .Serialized("_sceneEvent", &UIScene::_sceneEvent)
        .Serialized("_pagesNode", &UIScene::_pagesNode)
        .ReadOnly("currentPageID",
                  [](const UIScene& s) { return s.hasCurrentPage() ? engine::Value(s.currentPageID()) : engine::Value(); })
        .ReadOnly("pagesNode", [](UIScene& s) { return s.pagesNode(); })
        .Method("ToPagePromise", &UIScene::ToPagePromise, {"options"})
        .Method("BackPromise", &UIScene::BackPromise)
        .Method("BackUntilPromise", &UIScene::BackUntilPromise, {"pageName"})
        .Method("RemovePagePromise", &UIScene::RemovePagePromise, {"pageID"})
        .Method("GetPage", &UIScene::GetPage, {"pageID"})
        .Method("IsPageVisible", &UIScene::IsPageVisible, {"pageID"})
        .Method("StackIndexOfPageID", &UIScene::StackIndexOfPageID, {"pageID"})
        .Method("IsPageInStack", &UIScene::IsPageInStack, {"pageID"})
        .Method("EnsurePage", &UIScene::EnsurePage, {"pageID"})
        .Method("CalculateSiblingIndexWithPageID", &UIScene::CalculateSiblingIndexWithPageID, {"pageID"})
        .Method("CalculateSiblingIndexWithStackIndex", &UIScene::CalculateSiblingIndexWithStackIndex, {"stackIndex"})
        .Method("FindPageIDByStackIndex", &UIScene::FindPageIDByStackIndex, {"stackIndex"})
        .Method("FindVisiblePageCeilToStackIndex", &UIScene::FindVisiblePageCeilToStackIndex, {"stackIndex"})
        .Method("WaitInitializeEnd", &UIScene::WaitInitializeEnd)
        .Method("InitializeIfNot", &UIScene::InitializeIfNot)
        .Method("RecoverPages", &UIScene::RecoverPages)
        .Method("SaveSceneState", &UIScene::SaveSceneState)
        .ReadOnly("currentPage", &UIScene::currentPage)
        .ReadOnly("stackNode", [](const UIScene& s) { return s.stackNode(); })
        .ReadOnly("hasPrePage", &UIScene::hasPrePage)
        .ReadOnly("inPageTransaction", &UIScene::inPageTransaction)
        .ReadOnly("transactionCountInQueue", &UIScene::transactionCountInQueue)
        .ReadOnly("IsInitlized", &UIScene::IsInitlized)
        .StaticMethod("ReplaceStateSave", &UIScene::ReplaceStateSave, {"sceneName", "state"})
        .StaticMethod("HasStateSave", &UIScene::HasStateSave, {"sceneName"})
        .StaticMethod("GetStateSave", &UIScene::GetStateSave, {"sceneName"})
        .StaticMethod("RemoveStateSave", &UIScene::RemoveStateSave, {"sceneName"})
        .StaticMethod("ClearStateSave", &UIScene::ClearStateSave)
        // The hooks: scripts assign a function (nil clears) and read back the one they set.
        .Property("onPageTransition",
                  [](const UIScene& s) { return HookValue<ScriptTransitionHook>(s.onPageTransition); },
                  [](UIScene& s, ScriptFn f) { s.onPageTransition = TransitionHookOf(std::move(f)); })
        .StaticProperty("onScenePageTransition",
                        [] { return HookValue<ScriptTransitionHook>(UIScene::onScenePageTransition); },
                        [](ScriptFn f) { UIScene::onScenePageTransition = TransitionHookOf(std::move(f)); })
        .StaticProperty("onBeforeScenePagesRecover",
                        [] { return HookValue<ScriptHook<std::string>>(UIScene::onBeforeScenePagesRecover); },
                        [](ScriptFn f) { UIScene::onBeforeScenePagesRecover = HookOf<const std::string&>(std::move(f)); })
        .StaticProperty("onScenePagesRecover",
                        [] { return HookValue<ScriptHook<UIScene*>>(UIScene::onScenePagesRecover); },
                        [](ScriptFn f) { UIScene::onScenePagesRecover = HookOf<UIScene*>(std::move(f)); })
        .Done();
  }();
  return t;
}

const engine::TypeInfo& UICanvasConfig::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // The two layers are set in the asset through the serialized fields; scripts can read them but
    // not assign them.
    return TypeBuilder<UICanvasConfig>("UICanvasConfig")
        .Base<engine::Behaviour>()
        .Serialized("_layerOfUI", &UICanvasConfig::_layerOfUI)
        .Serialized("_layerOfInvisibleUI", &UICanvasConfig::_layerOfInvisibleUI)
        .ReadOnly("canvas", &UICanvasConfig::canvas)
        .ReadOnly("layerOfUI", &UICanvasConfig::layerOfUI)
        .ReadOnly("layerOfInvisbleUI", &UICanvasConfig::layerOfInvisbleUI)
        .Done();
  }();
  return t;
}

// Entry point for the types of this module. UIPage comes first and brings in UIAssembly and
// UIVisiblity; a type already registered by an earlier call returns its stored info, so
// overlapping dependencies do no harm.
void RegisterUIScenesTypes() {
  UIPage::RegisterType();
  UIScene::RegisterType();
  RegisterUIPageTypes();
  UICanvasConfig::RegisterType();
  // The manager is described by static members alone, so scripts use it without an instance. A
  // null setter makes a static property read-only. scenes and activeScenes go through ArrayOf
  // because the manager keeps plain pointers, which are wrapped as object references for scripts.
  // The enable and disable hooks can be both read and replaced.
  TypeBuilder<UISceneManager>("UISceneManager")
      .StaticMethod("RegisterScene", &UISceneManager::RegisterScene, {"scene"})
      .StaticMethod("UnregisterScene", &UISceneManager::UnregisterScene, {"scene"})
      .StaticMethod("GetScene", &UISceneManager::GetScene, {"sceneName"})
      .StaticMethod("GetActiveSceneByIndex", &UISceneManager::GetActiveSceneByIndex, {"index"})
      .StaticMethod("CompareSceneOrder", &UISceneManager::CompareSceneOrder, {"s1", "s2"})
      .StaticProperty("scenes", [] { return ArrayOf(UISceneManager::scenes()); }, nullptr)
      .StaticProperty("activeScenes", [] { return ArrayOf(UISceneManager::activeScenes()); }, nullptr)
      .StaticProperty("activeSceneCount", &UISceneManager::activeSceneCount, nullptr)
      .StaticProperty("top", &UISceneManager::top, nullptr)
      .StaticProperty("onUISceneEnable", &UISceneManager::onUISceneEnable,
                      [](UISceneManager::SceneHook h) { UISceneManager::set_onUISceneEnable(std::move(h)); })
      .StaticProperty("onUISceneDisable", &UISceneManager::onUISceneDisable,
                      [](UISceneManager::SceneHook h) { UISceneManager::set_onUISceneDisable(std::move(h)); })
      .Done();
  // PushMask and PopMask are the same pair that UIScene::Request gives to the transition queue, so
  // scripts and transitions work on one shared mask. A script that pushes should pop as often as
  // it pushed, or input stays masked after its work is done. maskCount can be read to check this.
  TypeBuilder<EventSystemManager>("EventSystemManager")
      .StaticMethod("Ensure", &EventSystemManager::Ensure)
      .StaticMethod("PushMask", &EventSystemManager::PushMask)
      .StaticMethod("PopMask", &EventSystemManager::PopMask)
      .StaticMethod("ClearMask", &EventSystemManager::ClearMask)
      .StaticProperty("maskCount", &EventSystemManager::maskCount, nullptr)
      .Done();
}

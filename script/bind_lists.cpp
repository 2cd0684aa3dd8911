/*
 * Turns three lists of script type names into bindings for a Lua VM, and checks those lists
 * against the type registry. An entry carries a name that is looked up and bound when the entry is
 * called, not when the list is built. ListsInOrder fixes the sequence that binding and both checks
 * follow. Binding skips names the registry doesn't know, so the checks are what brings them to
 * light: FindBindListGaps counts them, and FindUnexplainedBindListGaps weighs them against the
 * table of exclusions. Types have to be registered before their names can be found.
 */
#include "script/bind_lists.h"

#include <algorithm>
#include <utility>

#include "platform/engine/base/type_info.h"
#include "platform/luabind/lua_vm.h"
#include "script/lua_tarn_event.h"
#include "script/script_types.h"

namespace Corvid {

namespace {

// Makes one entry per name and keeps the order given. Nothing is checked here: an unknown or
// repeated name goes through unchanged.
std::vector<BindRegistration> ListOf(std::initializer_list<const char*> names) {
  std::vector<BindRegistration> out;
  out.reserve(names.size());
  for (const char* n : names) out.push_back(BindRegistration{n});
  return out;
}

}  // namespace

// Binds one type into the VM that L belongs to. The result is false, and nothing is bound, when
// the name isn't in the registry or no LuaVm is found for L; otherwise it is true. The type has to
// be registered by then, which AllBindRegistrations sees to before it hands out entries.
bool BindRegistration::operator()(lua_State* L) const {
  const engine::TypeInfo* type = engine::TypeRegistry::FindByScriptName(scriptName);
  luabind::LuaVm* vm = luabind::LuaVm::From(L);
  if (!type || !vm) return false;
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. "LuaTarnEvent_int" gives 0 and goes to BindEventType; "TarnEngine.Events.UIEventBase"
  // gives npos and is bound as an ordinary type.
  if (scriptName.rfind("LuaTarnEvent_", 0) == 0) {
    BindEventType(*vm, *type);
  } else {
    vm->BindType(*type);
  }
  return true;
}

// Engine types: scene objects and components, math values, the static
// services, wait objects, rendering, physics, animation, particles, text.
std::vector<BindRegistration> BindTarn::GetBindList() {
  // The order written here is the order of binding within this list. A name added here needs a
  // registered type or a row in BindListExclusions; with neither, FindUnexplainedBindListGaps
  // reports it. "TarnEngine.Ray", for example, is covered by such a row.
  return ListOf({
      "TarnEngine.Object", "TarnEngine.SceneObject", "TarnEngine.Component", "TarnEngine.Behaviour",
      "TarnEngine.Transform", "TarnEngine.RectTransform", "TarnEngine.Vector2", "TarnEngine.Vector3",
      "TarnEngine.Vector4", "TarnEngine.Vector2Int", "TarnEngine.Vector3Int", "TarnEngine.Quaternion",
      "TarnEngine.Color", "TarnEngine.Color32", "TarnEngine.Rect", "TarnEngine.RectInt", "TarnEngine.TextAsset",
      "TarnEngine.DataAsset", "TarnEngine.ObjectTemplate", "TarnEngine.Application", "TarnEngine.Time",
      "TarnEngine.Debug", "TarnEngine.PlayerPrefs", "TarnEngine.Resources", "TarnEngine.Screen",
      "TarnEngine.SystemInfo", "TarnEngine.WaitForNextFrame", "TarnEngine.WaitForEndOfFrame",
      "TarnEngine.WaitForSeconds", "TarnEngine.WaitForSecondsRealtime", "TarnEngine.AsyncOperation",
      "TarnEngine.Camera", "TarnEngine.Material", "TarnEngine.Shader", "TarnEngine.Texture", "TarnEngine.Texture2D",
      "TarnEngine.RenderTexture", "TarnEngine.Sprite", "TarnEngine.Mesh", "TarnEngine.Renderer",
      "TarnEngine.SpriteRenderer", "TarnEngine.MaterialPropertyBlock", "TarnEngine.AnimationCurve",
      "TarnEngine.Animator", "TarnEngine.Animation", "TarnEngine.ParticleSystem", "TarnEngine.AudioSource",
      "TarnEngine.Collider", "TarnEngine.BoxCollider", "TarnEngine.Rigidbody", "TarnEngine.Physics",
      "TarnEngine.RaycastHit", "TarnEngine.Ray", "TarnEngine.Collider2D", "TarnEngine.Physics2D",
      "TarnEngine.LayerMask", "TarnEngine.Input", "TarnEngine.Touch", "TarnEngine.KeyCode", "TarnEngine.Font",
      "TarnEngine.NetworkReachability", "TarnEngine.Mathf", "TarnEngine.Bounds", "TarnEngine.Matrix4x4",
  });
}

// Engine UI types, then the input-event types.
std::vector<BindRegistration> BindTarnUI::GetBindList() {
  // The last five names begin with "LuaTarnEvent_", and that prefix alone sends them to
  // BindEventType when they are called. An event type listed under a name without it would go to
  // BindType instead.
  return ListOf({
      "TarnEngine.Canvas", "TarnEngine.CanvasGroup", "TarnEngine.CanvasRenderer", "TarnEngine.UI.Graphic",
      "TarnEngine.UI.MaskableGraphic", "TarnEngine.UI.Image", "TarnEngine.UI.RawImage", "TarnEngine.UI.Text",
      "TarnEngine.UI.Selectable", "TarnEngine.UI.Button", "TarnEngine.UI.Toggle", "TarnEngine.UI.ToggleGroup",
      "TarnEngine.UI.Slider", "TarnEngine.UI.Scrollbar", "TarnEngine.UI.ScrollRect", "TarnEngine.UI.InputField",
      "TarnEngine.UI.Dropdown", "TarnEngine.UI.Mask", "TarnEngine.UI.RectMask2D", "TarnEngine.UI.LayoutElement",
      "TarnEngine.UI.LayoutGroup", "TarnEngine.UI.HorizontalLayoutGroup", "TarnEngine.UI.VerticalLayoutGroup",
      "TarnEngine.UI.GridLayoutGroup", "TarnEngine.UI.ContentSizeFitter", "TarnEngine.UI.CanvasScaler",
      "TarnEngine.UI.GraphicRaycaster", "TarnEngine.Events.UIEventBase",
      "TarnEngine.EventSystems.EventSystem", "TarnEngine.EventSystems.BaseEventData",
      "TarnEngine.EventSystems.PointerEventData", "TarnEngine.EventSystems.EventTrigger",
      "TarnEngine.EventSystems.EventTriggerType", "TarnEngine.EventSystems.RaycastResult",
      "LuaTarnEvent_void", "LuaTarnEvent_bool", "LuaTarnEvent_float", "LuaTarnEvent_int", "LuaTarnEvent_string",
  });
}

// The program's own types in their groups' order, then the base-library types.
std::vector<BindRegistration> BindCustom::GetBindList() {
  // The strings are lookup keys, so dots, spelling and the "<<...>>" parts must match the
  // registered script name. BindListExclusions has to use the same spelling, because a name that
  // differs by one letter matches nothing there. The groups below are for the reader; the result
  // is one flat list.
  return ListOf({
      // start-up, script host and utilities
      "MaxBoundsScaler", "CameraFOVAdjust", "CameraShake", "GameObjectUtils", "LookAtCamera", "MainThreadRunner",
      "ScreenTouch", "StorageManager", "AsyncOp", "BatteryDetect", "CoreUtils", "NetworkReachableDetect",
      "TransformDetecter", "CameraHeatEffect", "NotificationReceiver", "PositionCloseChecker",
      "PositionVisibleChecker", "UPing", "EquipChipSlotLineUpdate", "TransformFollow", "UISpriteCardList",
      "WorldToUISynchronizeController", "WeaponHitReceiver", "FirebaseHelper", "SocialHelper", "LuaCoroutine",
      "WaitForLateUpdate", "LuaManager", "LuaCompBehaviour", "LuaPluginUtil", "UPing.PingOperation", "IOUtil",
      "UISpineHelper", "SpineGlow", "SpineGrey", "AnimationEventHelper", "UISpineMaskable", "TweenValueToCmpt",
      "InputEventManager", "UIBehaviourEventHandler", "ObjectVisiableEventHandler", "PositionCheckBehaviour",
      "LocalizeUIText", "Glyph_IMG_Formater", "GlyphRichTextUtils", "LocalizeUIGlyph", "MemoryCache",
      "FacebookHelper", "FacebookHelper.LoginError", "AdjustHelper", "GameCameraController",
      "GameWeaponMoveFollow", "LookAtBehaviour", "GameWeaponController", "RagdollHelper", "UIStage3D",
      "ObjectRotateCmpt", "CEffectBase", "CColorCorrectionEffect", "AnimatorBoneController",
      "AnimatorIKBoneController", "AnimatorIKBoneController.IKGoalNode", "TransformOffsetByGyro", "FPSCounter",
      "FPSCounter.PerformanceLevel", "ScreenDistort", "ScreenMosaic", "GlyphLinkSupport",
      // asset bundles
      "Tarn.XAssets.AssetBundleManifestManager", "Tarn.XAssets.AssetBundleRuntimeLoader",
      "Tarn.XAssets.AssetBundleManager", "Tarn.XAssets.AssetBundleUtil", "Tarn.XAssets.AssetBundleDownloadManager",
      "Tarn.XAssets.AssetBundleDownloadManager.BatchDownloadOptions",
      "Tarn.XAssets.AssetBundleDownloadManager.DownloadBatchReport",
      "Tarn.XAssets.AssetBundleDownloadManager.DownloadReport", "Tarn.XAssets.XAssetsSetting",
      "Tarn.XAssets.DownloadSimulateMode", "Tarn.XAssets.ReloadOptions", "Tarn.XAssets.ReloadReport",
      "Tarn.XAssets.ReloadReportItem", "Tarn.XAssets.XAssets",
      // build configuration
      "ContinuousBuilder.Standard.RuntimePlayerBuildConfigs",
      // UI scenes and pages
      "UIPageManager", "UDesign.UIVisiblity", "UIAssembly", "UIPage", "UIAssembly.UIEventType",
      "UIAssembly.UIEventRuntimeEntry", "UIDisplayOptions", "UISceneManager", "UIScene", "UIScene.PageTransitiveMode",
      "UIScene.PageTransitiveOptions", "UIScene.PageTransactionMoment", "EventSystemManager",
      // what the scene's hooks and stack queries hand to scripts
      "UIScene.PageTransitionEventArgs", "UIScene.PageTransactionType", "UIScene.PageNode",
      // UI widgets and rich text
      "LanternbrookUI.UIColorBlend", "LanternbrookUI.UIColorGradient", "LanternbrookUI.UIDragTouch",
      "LanternbrookUI.UIExtensionMethod", "LanternbrookUI.UICreater", "LanternbrookUI.UITab",
      "LanternbrookUI.UITabItem", "LanternbrookUI.UIImageSwitcher", "LanternbrookUI.UIProgressBarMask",
      "LanternbrookUI.UITextFontSwitcher", "LanternbrookUI.UITextColorSwitcher",
      "LanternbrookUI.UITextGradientSwitcher", "LanternbrookUI.UIMaterialSwitcher",
      "LanternbrookUI.UIImageColorSwitcher", "LanternbrookUI.UIScrollbarHelper", "LanternbrookUI.CustomTextFormatter",
      "LanternbrookUI.CustomTagText", "LanternbrookUI.TagImageSupport", "LanternbrookUI.TagLinkSupport",
      "LanternbrookUI.TagLinkSupport.HyperTouchEvent", "LanternbrookUI.TagLinkSupport.HyperClickEventData",
      "LanternbrookUI.TagLinkSupport.HyperLinkInfo", "LanternbrookUI.TagTimeCountSupport",
      "LanternbrookUI.UISimpleList",
      // lists, navigation and other UI helpers
      "UIEffect", "UIEffectGroup", "UIHorizontalOrVerticalDynamicList", "UIVerticalDynamicListView",
      "UIHorizontalDynamicListView", "UICollections", "EventTriggerUtil", "DownUpEventTrigger",
      "EnterExitEventTrigger", "AbsFastTableView", "FastTableView", "AbsFastTableView.FastTableConfig",
      "TweenPlayer", "UIParticleSystem", "SceneJumpManager", "SceneTransicationContext", "TransicationType",
      "ToSceneMode", "SceneJumpManager.SceneJumpOptions", "SceneJumpManager.SceneOptions", "UIActionOp",
      "ActionSelector", "ActionSelectOp", "ActionWay", "SwitchToCanvasRenderer", "UIIdentifier", "Palette",
      "TextPrinter", "ZipUtil", "FastGridPackView", "EventPass",
      // viewported layouts
      "VK.TGUI.ViewportedLayouts.LayoutBehaviour", "VK.TGUI.ViewportedLayouts.LayoutBehaviourT_Transform",
      "VK.TGUI.ViewportedLayouts.LinearLayoutT_Transform", "VK.TGUI.ViewportedLayouts.SimpleLinearLayout",
      // effects helpers
      "LanternbrookUtil.SpriteAnimator", "LanternbrookUtil.EffectWrapper",
      // tweens
      "UAnimation.Tween", "UAnimation.Tween.EaseFunc", "UAnimation.TweenMode", "UAnimation.PathTo",
      "UAnimation.EaseType", "UAnimation.EaseCurve", "UAnimation.CustomEase", "UAnimation.WayPoints",
      "VK.TweenAsync.TweenOperation",
      // networking
      "TarnThreadRunner", "Http", "GameClient", "NetEngine.io.ConnectionType", "LB.Net.HttpRequests",
      "LB.Net.Response", "LB.Net.HttpMethod", "LB.Net.AsyncResult",
      // design components
      "UDesign.PropertyInt", "UDesign.PropertyInt.ValueChangedEvent", "UDesign.EventFirer", "UDesign.EventGroup",
      "UDesign.EventEntry", "UDesign.Actor", "UDesign.StateActor", "UDesign.SliderLimit",
      "UDesign.SliderLimit.EventType", "UDesign.PropertyValue<<System.Single, mscorlib>>", "UDesign.PropertyFloat",
      "UDesign.SoundPlayer", "UDesign.UITimeClock", "UDesign.ButtonSound", "UDesign.UISwitchToggle",
      "UDesign.Action.AdvancedEventRegister", "UDesign.QuadGraph.DefaultGraphItem",
      "UDesign.QuadGraph.QuadVisiblityDetector<<UDesign.QuadGraph.DefaultGraphItem, Client>>",
      "UDesign.QuadGraph.QuadVisiblityDetectorDefault", "UDesign.QuadGraph.QuadTreeConfig",
      "UDesign.Optimize.ObjectVisibleChecker", "UDesign.Optimize.CameraFrustumPlanes", "UDesign.CanvasEventFilter",
      "UDesign.Effects.UIStencilMask",
      // localisation
      "ULocalization.Localize",
      // core services
      "Tarn.Task.Promise", "Tarn.Task.Promise.PromiseResolver", "VK.Taskit.TaskManager", "VK.Taskit.Task",
      "VK.Taskit.TaskStatus", "VK.Taskit.DefaultDependency",
      // logging
      "VK.Log4Tarn.ConditionalLogger", "VK.Log4Tarn.LogFactory",
      // outside-service glue
      "LB.Countly.CountlyTarn", "LB.Native.CommonNativeUtils",
      // base library
      "System.String", "System.DateTime", "System.TimeSpan", "ListInt", "ListString", "DictIntStr", "DictStr",
      "DictStrObj", "ListPromiseTask", "ListGlyph_OptionData",
  });
}

namespace {
// Ties a list to the label used in reports and to its sort key. The list itself is reached through
// a function pointer, so building a NamedList creates no entries; each call to get() makes a new
// vector that the caller owns.
struct NamedList {
  const char* name;
  int order;
  std::vector<BindRegistration> (*get)();
};
// Says which lists take part. Binding and both checks below walk this result, so a list left out
// here would be neither bound nor checked by them.
std::vector<NamedList> ListsInOrder() {
  std::vector<NamedList> lists = {
      {"BindTarn", BindTarn::kBinderOrder, &BindTarn::GetBindList},
      {"BindTarnUI", BindTarnUI::kBinderOrder, &BindTarnUI::GetBindList},
      {"BindCustom", BindCustom::kBinderOrder, &BindCustom::GetBindList},
  };
  // Lower orders come first, and the stable sort keeps lists of equal order as they stand above.
  // If the orders were 2, 1 and 1, the result would be BindTarnUI, BindCustom, BindTarn.
  std::stable_sort(lists.begin(), lists.end(), [](const NamedList& a, const NamedList& b) { return a.order < b.order; });
  return lists;
}
}  // namespace

// Joins the lists into one, in the order of ListsInOrder, with the entries of each list kept in
// sequence. Names that have no type are included too; they come to nothing only when the entry is
// called.
std::vector<BindRegistration> AllBindRegistrations() {
  // Done first, so that the entries find their types once they are called.
  RegisterScriptTypes();
  std::vector<BindRegistration> all;
  for (const NamedList& l : ListsInOrder()) {
    auto list = l.get();
    // The vector is a fresh one from get() and goes away at the end of the pass, so its entries
    // can be moved out rather than copied.
    all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  }
  return all;
}

// Calls the entries one after another on the VM's state, from which each one finds its way back to
// the VM. The returned bool isn't looked at: an entry without a registered type is passed over and
// the rest are still bound, which is what lets the lists carry names whose types are excluded.
void RegisterBindLists(luabind::LuaVm& vm) {
  for (const BindRegistration& r : AllBindRegistrations()) r(vm.State());
}

// Compares the lists with the registry and returns one record per list, in binding order, even for
// a list with nothing missing. Exclusions play no part here, so an excluded name without a type
// counts as missing like any other.
std::vector<BindListGap> FindBindListGaps() {
  RegisterScriptTypes();
  std::vector<BindListGap> gaps;
  for (const NamedList& l : ListsInOrder()) {
    BindListGap gap;
    gap.list = l.name;
    for (const BindRegistration& r : l.get()) {
      // Counted before the lookup: total covers the whole list, not just the names that were
      // found.
      ++gap.total;
      if (!engine::TypeRegistry::FindByScriptName(r.scriptName)) gap.missing.push_back(r.scriptName);
    }
    gaps.push_back(std::move(gap));
  }
  return gaps;
}

// Writes a heading for each record and, below it, the missing names indented by two spaces.
// BindTarnUI has 39 entries; if only its dropdown had no type, the text would be "BindTarnUI: 1 of
// 39 not registered" with "TarnEngine.UI.Dropdown" on the next line. A list with nothing missing
// still gets its heading, with 0, and an empty vector gives an empty string.
std::string FormatBindListGaps(const std::vector<BindListGap>& gaps) {
  std::string out;
  for (const BindListGap& g : gaps) {
    out += g.list + ": " + std::to_string(g.missing.size()) + " of " + std::to_string(g.total) + " not registered\n";
    for (const std::string& n : g.missing) out += "  " + n + "\n";
  }
  return out;
}

// The names that may stay in the lists without a registered type, each with its reason. The table
// is built on the first call and kept until the program ends, so callers may hold on to the
// returned reference.
const std::vector<BindListExclusion>& BindListExclusions() {
  static const std::vector<BindListExclusion> table = [] {
    struct Group {
      const char* reason;
      std::vector<const char*> names;
    };
    // Every name must be an entry of some bind list and must go from here once its type is
    // registered; FindUnexplainedBindListGaps reports a breach of either rule. Which list a name
    // is in doesn't matter: "TarnEngine.UI.Dropdown" comes from BindTarnUI and
    // "ListGlyph_OptionData" from BindCustom, yet they share a group.
    const Group groups[] = {
      {"later open issue: engine render records",
       {"TarnEngine.Texture", "TarnEngine.RenderTexture", "TarnEngine.Renderer", "TarnEngine.SpriteRenderer", "TarnEngine.MaterialPropertyBlock"}},
      {"later open issue: engine animation records",
       {"TarnEngine.Animator", "TarnEngine.Animation"}},
      {"later open issue: engine particle records",
       {"TarnEngine.ParticleSystem"}},
      {"later open issue: engine audio records",
       {"TarnEngine.AudioSource"}},
      {"later open issue: engine physics records",
       {"TarnEngine.Collider", "TarnEngine.BoxCollider", "TarnEngine.Rigidbody", "TarnEngine.Physics", "TarnEngine.RaycastHit", "TarnEngine.Ray", "TarnEngine.Collider2D", "TarnEngine.Physics2D"}},
      {"later open issue: widgets (the dropdown and its option records)",
       {"TarnEngine.UI.Dropdown", "ListGlyph_OptionData"}},
      {"not built: nothing in this system describes its members, so there is nothing to bind",
       {"GameObjectUtils"}},
      {"later open issue: scene jumps with a back stack",
       {"SceneJumpManager", "SceneTransicationContext", "TransicationType", "ToSceneMode", "SceneJumpManager.SceneJumpOptions", "SceneJumpManager.SceneOptions"}},
      {"later open issue: navigation action assets",
       {"UIActionOp", "ActionSelector", "ActionSelectOp", "ActionWay"}},
      {"later open issue: UI identifiers and visibility relays",
       {"UIIdentifier"}},
      {"later open issue: viewported layouts",
       {"VK.TGUI.ViewportedLayouts.LayoutBehaviour", "VK.TGUI.ViewportedLayouts.LayoutBehaviourT_Transform", "VK.TGUI.ViewportedLayouts.LinearLayoutT_Transform", "VK.TGUI.ViewportedLayouts.SimpleLinearLayout"}},
      {"later open issue: scroll helpers and carousels",
       {"UISpriteCardList"}},
      {"later open issue: table views",
       {"AbsFastTableView", "AbsFastTableView.FastTableConfig", "FastTableView", "FastGridPackView"}},
      {"later open issue: dynamic lists",
       {"UIHorizontalOrVerticalDynamicList", "UIVerticalDynamicListView", "UIHorizontalDynamicListView"}},
      {"later open issue: simple lists",
       {"LanternbrookUI.UISimpleList"}},
      {"later open issue: tween player and timelines",
       {"TweenPlayer"}},
      {"later open issue: tagged texts",
       {"LanternbrookUI.CustomTagText", "LanternbrookUI.TagImageSupport", "LanternbrookUI.TagLinkSupport", "LanternbrookUI.TagLinkSupport.HyperTouchEvent", "LanternbrookUI.TagLinkSupport.HyperClickEventData", "LanternbrookUI.TagLinkSupport.HyperLinkInfo", "LanternbrookUI.TagTimeCountSupport"}},
      {"later open issue: rich-text link schemes and inline images",
       {"GlyphRichTextUtils", "GlyphLinkSupport", "Glyph_IMG_Formater"}},
      {"later open issue: widgets (clocks)",
       {"UDesign.UITimeClock"}},
      {"later open issue: pointer relays",
       {"LanternbrookUI.UIExtensionMethod", "EventTriggerUtil", "DownUpEventTrigger", "EnterExitEventTrigger", "EventPass", "UDesign.CanvasEventFilter"}},
      {"later open issue: buttons",
       {"LanternbrookUI.UICreater"}},
      {"later open issue: widgets (state widgets)",
       {"UDesign.Actor", "UDesign.StateActor", "UDesign.UISwitchToggle"}},
      {"later open issue: widgets (value widgets; their event type UDesign.PropertyInt.ValueChangedEvent is registered)",
       {"TweenValueToCmpt", "LanternbrookUI.UIProgressBarMask", "LanternbrookUI.UIScrollbarHelper", "UDesign.PropertyInt", "UDesign.SliderLimit", "UDesign.SliderLimit.EventType", "UDesign.PropertyValue<<System.Single, mscorlib>>", "UDesign.PropertyFloat"}},
      {"later open issue: widgets (switchers and tabs)",
       {"LanternbrookUI.UITab", "LanternbrookUI.UITabItem", "LanternbrookUI.UIImageSwitcher", "LanternbrookUI.UITextFontSwitcher", "LanternbrookUI.UITextColorSwitcher", "LanternbrookUI.UITextGradientSwitcher", "LanternbrookUI.UIImageColorSwitcher"}},
      {"later open issue: widgets (text helpers)",
       {"TextPrinter"}},
      {"later open issue: widgets (palette)",
       {"Palette"}},
      {"later open issue: widgets (screen-fit helpers)",
       {"MaxBoundsScaler"}},
      {"later open issue: widgets (UI object registry and relays)",
       {"UIBehaviourEventHandler"}},
      {"later open issue: UI effects",
       {"UIEffect", "UIEffectGroup", "UDesign.Effects.UIStencilMask", "LanternbrookUI.UIColorBlend", "LanternbrookUI.UIColorGradient", "UIStage3D", "LanternbrookUI.UIMaterialSwitcher", "SwitchToCanvasRenderer"}},
      {"later open issue: skeletal animation and sprite-animation helpers",
       {"UISpineHelper", "SpineGlow", "SpineGrey", "UISpineMaskable", "LanternbrookUtil.SpriteAnimator", "LanternbrookUtil.EffectWrapper"}},
      {"later open issue: post effects",
       {"CameraHeatEffect", "CEffectBase", "CColorCorrectionEffect", "ScreenDistort", "ScreenMosaic"}},
      {"later open issue: UI particles",
       {"UIParticleSystem"}},
      {"later open issue: visibility and quadtree",
       {"UDesign.QuadGraph.DefaultGraphItem", "UDesign.QuadGraph.QuadVisiblityDetector<<UDesign.QuadGraph.DefaultGraphItem, Client>>", "UDesign.QuadGraph.QuadVisiblityDetectorDefault", "UDesign.QuadGraph.QuadTreeConfig", "PositionCloseChecker", "PositionVisibleChecker", "ObjectVisiableEventHandler", "PositionCheckBehaviour", "ObjectRotateCmpt", "UDesign.Optimize.ObjectVisibleChecker", "UDesign.Optimize.CameraFrustumPlanes"}},
      {"later open issue: game camera and weapon aim",
       {"CameraFOVAdjust", "CameraShake", "GameCameraController", "WeaponHitReceiver", "GameWeaponMoveFollow", "GameWeaponController", "LookAtCamera"}},
      {"later open issue: engine animation records (animator bone and IK helpers)",
       {"AnimationEventHelper", "AnimatorBoneController", "AnimatorIKBoneController", "AnimatorIKBoneController.IKGoalNode"}},
      {"later open issue: transform, gyro and world-to-UI helpers",
       {"TransformDetecter", "EquipChipSlotLineUpdate", "TransformFollow", "WorldToUISynchronizeController", "LookAtBehaviour", "TransformOffsetByGyro"}},
      {"later open issue: engine physics records (ragdolls)",
       {"RagdollHelper"}},
      {"later open issue: audio service and sound components",
       {"UDesign.SoundPlayer", "UDesign.ButtonSound"}},
      {"later open issue: pointer relays (touch and key input helpers)",
       {"ScreenTouch", "InputEventManager"}},
    };
    // Flattens the groups into one row per name, in the order written. The group with
    // "TarnEngine.Animator" and "TarnEngine.Animation" thus becomes two rows that repeat its
    // reason.
    std::vector<BindListExclusion> out;
    for (const Group& g : groups)
      for (const char* n : g.names) out.push_back({n, g.reason});
    return out;
  }();
  return table;
}

// Returns a message for each disagreement between the lists, the registry and the exclusions; an
// empty result means the three agree. Messages about list entries come first, in binding order,
// then those about exclusions, in table order. It reads the registry as it stands, so the types
// have to be registered before the call.
std::vector<std::string> FindUnexplainedBindListGaps() {
  std::vector<std::string> out;
  const auto& table = BindListExclusions();
  auto excluded = [&table](const std::string& n) {
    return std::find_if(table.begin(), table.end(), [&n](const BindListExclusion& e) { return e.scriptName == n; }) !=
           table.end();
  };
  // Collects the names of all the lists, since the last loop can tell that an exclusion matches no
  // entry only after every list has been walked.
  std::vector<std::string> entries;
  for (const NamedList& l : ListsInOrder()) {
    for (const BindRegistration& r : l.get()) {
      entries.push_back(r.scriptName);
      const bool registered = engine::TypeRegistry::FindByScriptName(r.scriptName) != nullptr;
      // A name should be either registered or excluded, not both and not neither, so two of the
      // four cases give a message. "TarnEngine.Ray" without a type is quiet while its row exists;
      // once the type is registered, the text is "BindTarn: TarnEngine.Ray is registered but still
      // excluded" until the row is removed.
      if (!registered && !excluded(r.scriptName))
        out.push_back(std::string(l.name) + ": " + r.scriptName + " is neither registered nor excluded");
      else if (registered && excluded(r.scriptName))
        out.push_back(std::string(l.name) + ": " + r.scriptName + " is registered but still excluded");
    }
  }
  // The check the other way round, which catches rows left behind. If an excluded name without a
  // type is changed in its list but not in the table, the new name is reported above as neither
  // registered nor excluded, and the old one here as no entry of the lists.
  for (const BindListExclusion& e : table)
    if (std::find(entries.begin(), entries.end(), e.scriptName) == entries.end())
      out.push_back("exclusions: " + e.scriptName + " is no entry of the bind lists");
  return out;
}

}  // namespace Corvid

/*
 * Describes the widget classes to the engine's reflection, so that scripts can reach their members
 * by name. Each RegisterType builds its description inside a function-local static: the first call
 * does the work and later calls return the same reference. A type first registers those its own
 * description relies on, and RegisterWidgetTypes at the end sets the whole chain going. Small
 * lambdas stand between the two sides where a member's C++ signature does not suit scripts,
 * turning optional texts, shared pointers and script functions into what the members take or
 * return.
 */
#include "ui/widgets/widgets_types.h"

#include "platform/engine/reflection/stack_call.h"
#include "platform/engine/reflection/type_builder.h"
#include "ui/widgets/controls/ui_collections.h"
#include "ui/widgets/controls/ui_drag_touch.h"
#include "ui/widgets/text/custom_text_formatter.h"
#include "ui/widgets/text/tag_data_support.h"
#include "ui/widgets/text/tag_generator.h"

namespace LanternbrookUI {

namespace {
using ScriptFn = std::shared_ptr<engine::ScriptFunction>;

// An absent text becomes a default-constructed Value, while an empty string is still passed on as
// text, so the two stay distinct.
engine::Value OptionalText(const std::optional<std::string>& s) { return s ? engine::Value(*s) : engine::Value(); }
engine::Value OptionalText(const std::string* s) { return s ? engine::Value(*s) : engine::Value(); }
// A drag handler calling a script function with the event data (null: no handler).
UIDragTouch::Handler DragHandlerOf(const ScriptFn& f) {
  // Without this check a null function would be wrapped in a handler that looks set and
  // dereferences null on the first drag.
  if (!f) return nullptr;
  // The lambda holds its own shared pointer, so the script function lives as long as the handler.
  // The script gets the address of the event data itself, not a copy.
  return [f](engine::PointerEventData& data) { engine::reflection::CallScript<void>(*f, &data); };
}
}  // namespace

const engine::TypeInfo& UIDragTouch::RegisterType() {
  // The static's initializer runs once, even with concurrent first calls. Nothing called inside it
  // may lead back to this same function, since re-entering the initialization of a static is
  // undefined.
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // The base class and the event type passed to the drag handlers are registered before the type
    // that uses them.
    engine::UIBehaviour::RegisterType();
    engine::PointerEventData::RegisterType();
    // The strings are separate from the C++ identifiers, so renaming a member in C++ does not
    // rename it here. Each setter passes its script function through DragHandlerOf, so a null
    // function reaches the widget as an empty handler.
    return engine::TypeBuilder<UIDragTouch>("LanternbrookUI.UIDragTouch")
        .Base<engine::UIBehaviour>()
        .Field("isTouchAble", &UIDragTouch::isTouchAble)
        .Serialized("isTouchAble", &UIDragTouch::isTouchAble)
        .Method("SetBeginDragEvent", [](UIDragTouch& d, ScriptFn f) { d.SetBeginDragEvent(DragHandlerOf(f)); },
                {"onBeginDrag"})
        .Method("SetDragEvent", [](UIDragTouch& d, ScriptFn f) { d.SetDragEvent(DragHandlerOf(f)); }, {"onDrag"})
        .Method("SetEndDragEvent", [](UIDragTouch& d, ScriptFn f) { d.SetEndDragEvent(DragHandlerOf(f)); },
                {"onEndDrag"})
        .Done();
  }();
  return t;
}

}  // namespace LanternbrookUI

// UICollections lives in the global namespace, hence the break in LanternbrookUI around these two
// definitions.
const engine::TypeInfo& UICollections::ReferenceEntry::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    return engine::TypeBuilder<ReferenceEntry>("UICollections.ReferenceEntry")
        .Serialized("key", &ReferenceEntry::key)
        .Serialized("value", &ReferenceEntry::value)
        .Done();
  }();
  return t;
}

const engine::TypeInfo& UICollections::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // The entry type comes first because _referenceMap is exchanged as a vector of these entries.
    // That property goes through StoredEntries and SetStoredEntries instead of a member pointer,
    // so reading and writing the stored form both pass through the class's own code.
    ReferenceEntry::RegisterType();
    return engine::TypeBuilder<UICollections>("UICollections")
        .Base<engine::Behaviour>()
        .SerializedProperty(
            "_referenceMap", [](const UICollections& c) { return c.StoredEntries(); },
            [](UICollections& c, const std::vector<ReferenceEntry>& entries) { c.SetStoredEntries(entries); })
        .Method("GetComponent",
                [](const UICollections& c, std::string key, const engine::TypeInfo* type) { return c.GetComponent(key, type); },
                {"key", "type"})
        .Done();
  }();
  return t;
}

namespace LanternbrookUI {

const engine::TypeInfo& TagGenerator::TagInfo::RegisterType() {
  using T = TagGenerator::TagInfo;
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    return engine::TypeBuilder<T>("LanternbrookUI.TagGenerator.TagInfo")
        .Constructor<>()
        .Field("tagName", &T::tagName)
        .Property("tagValue", [](const T& tag) { return OptionalText(tag.tagValue); },
                  [](T& tag, engine::Value v) {
                    // Null removes the value altogether; anything else is stored as its ToString
                    // text, so an empty string leaves the tag with a value that is present but
                    // empty.
                    if (v.IsNull()) tag.tagValue.reset(); else tag.tagValue = v.ToString();
                  })
        .Field("localStartCharIndex", &T::localStartCharIndex)
        .Field("length", &T::length)
        .Field("contentOffset", &T::contentOffset)
        .Property("content",
                  [](const T& tag) {
                    // The content is copied into a string of its own, so what the script receives
                    // does not depend on the tag's buffer staying unchanged.
                    auto c = tag.content();
                    return c ? engine::Value(std::string(*c)) : engine::Value();
                  },
                  [](T& tag, engine::Value v) {
                    if (v.IsNull()) tag.set_content(std::nullopt); else tag.set_content(v.ToString());
                  })
        .Property("formatedContent", [](const T& tag) { return std::string(tag.formatedContent()); },
                  &T::set_formatedContent)
        .Field("formatedPositionIndex", &T::formatedPositionIndex)
        .Field("quad", &T::quad)
        .Field("isEnd", &T::isEnd)
        .ReadOnly("parent", [](const T& tag) { return tag.parent(); })
        .ReadOnly("globalCharIndex", &T::globalCharIndex)
        .ReadOnly("subTagCount", [](const T& tag) { return static_cast<int32_t>(tag.subTags.size()); })
        .Method("GetSubTag", [](const T& tag, int32_t index) -> std::shared_ptr<T> {
                  // The sign is tested before the cast, because -1 as size_t would become a huge
                  // number. With two sub-tags, 0 and 1 pass and 2 throws.
                  if (index < 0 || static_cast<size_t>(index) >= tag.subTags.size())
                    throw engine::ArgumentOutOfRangeError("index");
                  // Returns a shared pointer, so a script that keeps the sub-tag keeps it alive
                  // even after it is removed from its parent.
                  return tag.subTags[static_cast<size_t>(index)];
                }, {"index"})
        .Method("AddChild", &T::AddChild, {"child"})
        .Method("RemoveChild", &T::RemoveChild, {"child"})
        .Method("GetValue", [](const T& tag, std::string key) { return OptionalText(tag.GetValue(key)); }, {"key"})
        .Method("TryGet", [](const T& tag, std::string key) { return OptionalText(tag.TryGet(key)); }, {"key"})
        .Method("SetValue", &T::SetValue, {"key", "value"})
        .Property("text", &T::text, &T::set_text)
        .Property("width", &T::width, &T::set_width)
        .Property("height", &T::height, &T::set_height)
        .Done();
  }();
  return t;
}

// Goes through RegisterType, so asking an object for its type also registers that type if nothing
// has done so yet.
const engine::TypeInfo* TagGenerator::TagInfo::GetTypeInfo() const { return &RegisterType(); }

const engine::TypeInfo& CustomTextFormatter::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // TagInfo is the parameter type of QuadGenerater below, so it is registered ahead of the
    // formatter.
    TagGenerator::TagInfo::RegisterType();
    // Entered by name alone, with no members; AddTagFormatter takes the formatter as an argument.
    engine::TypeBuilder<TagFormatter>("LanternbrookUI.CustomTextFormatter.TagFormatter").Done();
    // Format takes just the text here; the lambda fills the second C++ argument with null.
    return engine::TypeBuilder<CustomTextFormatter>("LanternbrookUI.CustomTextFormatter")
        .Constructor<>()
        .Method("AddTagFormatter", &CustomTextFormatter::AddTagFormatter, {"tagName", "formatter"})
        .Method("Format",
                [](CustomTextFormatter& f, std::string text) { return f.Format(text, nullptr); }, {"text"})
        .StaticMethod("QuadGenerater",
                      [](std::shared_ptr<TagGenerator::TagInfo> tag) {
                        // QuadGenerater takes a reference, so a null pointer has to be turned into
                        // an error before the dereference.
                        if (!tag) throw engine::ArgumentNullError("tag");
                        return QuadGenerater(*tag);
                      },
                      {"tag"})
        .Done();
  }();
  return t;
}

const engine::TypeInfo* CustomTextFormatter::GetTypeInfo() const { return &RegisterType(); }

const engine::TypeInfo& TagDataSupport::RegisterType() {
  static const engine::TypeInfo& t = [] () -> const engine::TypeInfo& {
    // The loader type is registered first, by name alone, because the urlLoader field refers to
    // it.
    engine::TypeBuilder<UrlLoader>("LanternbrookUI.TagDataSupport.UrlLoader").Done();
    return engine::TypeBuilder<TagDataSupport>("LanternbrookUI.TagDataSupport")
        .Base<engine::Behaviour>()
        .Field("urlLoader", &TagDataSupport::urlLoader)
        .Done();
  }();
  return t;
}

// Calling this again does no further work, since each RegisterType keeps its result in a static.
// For the same reason it does not matter that CustomTextFormatter registers TagInfo too. A new
// widget type needs a line here unless a listed type registers it, as UICollections does for its
// entries.
void RegisterWidgetTypes() {
  TagGenerator::TagInfo::RegisterType();
  CustomTextFormatter::RegisterType();
  TagDataSupport::RegisterType();
  UIDragTouch::RegisterType();
  ::UICollections::RegisterType();
}

}  // namespace LanternbrookUI

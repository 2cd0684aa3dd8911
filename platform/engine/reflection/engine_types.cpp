/*
 * Fills the type registry with the engine's built-in script types, once per process and on first
 * demand. EnsureEngineTypes is the gate: an atomic flag, a per-thread flag and a mutex let one
 * thread run DoRegister while others wait for it. DoRegister works from the simplest types up, so
 * that primitives exist before the structs made of them and base classes before the classes
 * derived from them. Primitives have their value operations written straight into TypeMembers,
 * while the other types are described through TypeBuilder, with small helpers supplying the
 * liveness checks and component lookups behind the script methods.
 */
#include "platform/engine/reflection/engine_types.h"

#include "platform/engine/ui/ui_types.h"

#include <atomic>
#include <mutex>

#include "platform/engine/app/resources.h"
#include "platform/engine/math/color.h"
#include "platform/engine/math/color32.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/rect.h"
#include "platform/engine/math/rect_int.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector2_int.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector3_int.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/invariant_parse.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

constexpr const char* kEngine = TypeRegistry::kEngineAssembly;

// Descriptor of a primitive that the registry does not already offer through an accessor. Each
// call passes the System.ValueType descriptor to Register and keeps the address of the returned
// type as the base, so that type has to outlive the descriptor. System.ValueType itself is of kind
// Class; only the types derived from it are value types.
TypeDesc SystemDesc(const char* name) {
  TypeDesc d;
  d.full_name = name;
  d.assembly = TypeRegistry::kCoreAssembly;
  d.base = &TypeRegistry::Register(TypeDesc{"System.ValueType", "", TypeRegistry::kCoreAssembly, nullptr,
                                            TypeKind::Class, {}, {}});
  d.kind = TypeKind::ValueType;
  return d;
}

// Value operations of a primitive carried directly by Value.
template <class T>
void PrimitiveOps(const TypeInfo& type) {
  TypeMembers& m = detail::TypeInfoAccess::Mutable(type);
  // A type that is already filled is left alone. This matters when an earlier DoRegister threw
  // part way: the next attempt starts from the beginning and passes over the primitives it had
  // finished.
  if (m.built) return;
  using A = reflection::Arg<T>;
  m.accepts = [](const Value& v) { return A::Accepts(v); };
  // The primitive sits inside the Value itself, so copying the Value is already a full copy.
  m.copy = [](const Value& v) { return v; };
  m.read_value = [](const Json& node, ReadContext& ctx) -> Value {
    // Value-initialised, so the result is zero, false or the empty string if Read leaves it
    // untouched.
    T out{};
    serial::Read(node, out, ctx);
    return A::To(out);
  };
  m.write_value = [](const Value& v, WriteContext& ctx) -> Json {
    // Null is tested apart from Accepts, so a null is written as an empty Json even for a type
    // whose Accepts lets null through. From is reached only with a value that passed both tests.
    if (!A::Accepts(v) || v.IsNull()) return Json();
    return serial::Write(A::From(v), ctx);
  };
  // Every text, the empty one included, parses as a string, so this parse never returns nullopt.
  // Strings also get no new_value, unlike the primitives in the other branch, which default to
  // T{}.
  if constexpr (std::is_same_v<T, std::string>) {
    m.parse = [](std::string_view text) -> std::optional<Value> { return Value(std::string(text)); };
    m.to_text = [](const Value& v) { return v.ToString(); };
  } else {
    m.new_value = [] { return A::To(T{}); };
    // bool and char16_t have to be picked out before the integer branch at the end: both are
    // unsigned integral types to the type traits, so they would otherwise be parsed and printed as
    // numbers.
    if constexpr (std::is_same_v<T, bool>) {
      m.parse = [](std::string_view text) -> std::optional<Value> {
        if (auto b = reflection::ParseBool(text)) return Value(*b);
        return std::nullopt;
      };
      m.to_text = [](const Value& v) { return reflection::BoolText(A::From(v)); };
    } else if constexpr (std::is_same_v<T, char16_t>) {
      m.parse = [](std::string_view text) -> std::optional<Value> {
        if (auto c = reflection::ParseChar(text)) return A::To(*c);
        return std::nullopt;
      };
      m.to_text = [](const Value& v) { return reflection::CharText(A::From(v)); };
    } else if constexpr (std::is_floating_point_v<T>) {
      m.parse = [](std::string_view text) -> std::optional<Value> {
        // float has its own parser and text form and does not pass through double. Widening shows
        // digits that the float never meant: 0.1f as a double is about 0.10000000149.
        if constexpr (std::is_same_v<T, float>) {
          if (auto f = reflection::ParseSingle(text)) return Value(*f);
        } else {
          if (auto d = reflection::ParseDouble(text)) return Value(*d);
        }
        return std::nullopt;
      };
      m.to_text = [](const Value& v) {
        if constexpr (std::is_same_v<T, float>) {
          return reflection::FloatText(A::From(v));
        } else {
          return reflection::DoubleText(A::From(v));
        }
      };
    } else {
      // Integers of every width are parsed as 64 bits and then checked against the range of T, so
      // a number that does not fit is refused and not wrapped. For uint8_t, "300" parses to 300,
      // exceeds 255 and gives nullopt; for int8_t, "-129" is below -128 and gives nullopt, while
      // "-128" is accepted.
      m.parse = [](std::string_view text) -> std::optional<Value> {
        if constexpr (std::is_unsigned_v<T>) {
          auto u = reflection::ParseUInt64(text);
          if (u && *u <= std::numeric_limits<T>::max()) return A::To(static_cast<T>(*u));
        } else {
          auto i = reflection::ParseInt64(text);
          if (i && *i >= std::numeric_limits<T>::min() && *i <= std::numeric_limits<T>::max())
            return A::To(static_cast<T>(*i));
        }
        return std::nullopt;
      };
      // Widened to 64 bits before printing, so an int8_t holding 65 gives "65" and not the
      // character with that code.
      m.to_text = [](const Value& v) {
        if constexpr (std::is_unsigned_v<T>) {
          return std::to_string(static_cast<uint64_t>(A::From(v)));
        } else {
          return std::to_string(static_cast<int64_t>(A::From(v)));
        }
      };
    }
  }
  // Set last, so that an exception above leaves the type unbuilt and a later attempt fills it
  // again from the start.
  m.built = true;
}

// The first six types come from accessors of the registry; the remaining ones are registered here
// and filled in the same step. The template argument has to match the C++ type behind the
// TypeInfo, because the operations convert through Arg of that type.
void RegisterPrimitives() {
  PrimitiveOps<bool>(TypeRegistry::Boolean());
  PrimitiveOps<int32_t>(TypeRegistry::Int32());
  PrimitiveOps<int64_t>(TypeRegistry::Int64());
  PrimitiveOps<float>(TypeRegistry::Single());
  PrimitiveOps<double>(TypeRegistry::Double());
  PrimitiveOps<std::string>(TypeRegistry::String());
  PrimitiveOps<uint8_t>(TypeRegistry::Register<uint8_t>(SystemDesc("System.Byte")));
  PrimitiveOps<int8_t>(TypeRegistry::Register<int8_t>(SystemDesc("System.SByte")));
  PrimitiveOps<int16_t>(TypeRegistry::Register<int16_t>(SystemDesc("System.Int16")));
  PrimitiveOps<uint16_t>(TypeRegistry::Register<uint16_t>(SystemDesc("System.UInt16")));
  PrimitiveOps<uint32_t>(TypeRegistry::Register<uint32_t>(SystemDesc("System.UInt32")));
  PrimitiveOps<uint64_t>(TypeRegistry::Register<uint64_t>(SystemDesc("System.UInt64")));
  PrimitiveOps<char16_t>(TypeRegistry::Register<char16_t>(SystemDesc("System.Char")));
  // Void gets a type entry but no value operations, as there is no value to copy, parse or write.
  TypeRegistry::Register<void>(SystemDesc("System.Void"));
  // System.Object accepts every Value, null included. No copy, parse or text operation is set for
  // it here.
  TypeMembers& any = detail::TypeInfoAccess::Mutable(TypeRegistry::SystemObject());
  any.accepts = [](const Value&) { return true; };
  any.built = true;
}

// Each struct names its members twice: Field makes an entry for access by name and Serialized one
// for the data form. The two lists are independent, so a new member has to be added to both if it
// should appear in both. The names given to a Constructor pair with its parameter types by
// position.
void RegisterValues() {
  TypeBuilder<Vector2>("TarnEngine.Vector2").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<float, float>({"x", "y"})
      .Field("x", &Vector2::x).Field("y", &Vector2::y)
      .ReadOnly("magnitude", &Vector2::Magnitude).ReadOnly("normalized", &Vector2::Normalized)
      .Method("ToString", &Vector2::ToString)
      .Serialized("x", &Vector2::x).Serialized("y", &Vector2::y)
      .Done();
  TypeBuilder<Vector3>("TarnEngine.Vector3").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<float, float>({"x", "y"}).Constructor<float, float, float>({"x", "y", "z"})
      .Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z)
      .ReadOnly("magnitude", &Vector3::Magnitude).ReadOnly("normalized", &Vector3::Normalized)
      .Method("ToString", &Vector3::ToString)
      .Serialized("x", &Vector3::x).Serialized("y", &Vector3::y).Serialized("z", &Vector3::z)
      .Done();
  TypeBuilder<Vector4>("TarnEngine.Vector4").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<float, float, float, float>({"x", "y", "z", "w"})
      .Field("x", &Vector4::x).Field("y", &Vector4::y).Field("z", &Vector4::z).Field("w", &Vector4::w)
      .Serialized("x", &Vector4::x).Serialized("y", &Vector4::y).Serialized("z", &Vector4::z)
      .Serialized("w", &Vector4::w)
      .Done();
  TypeBuilder<Vector2Int>("TarnEngine.Vector2Int").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<int, int>({"x", "y"})
      .Field("x", &Vector2Int::x).Field("y", &Vector2Int::y)
      .Serialized("x", &Vector2Int::x).Serialized("y", &Vector2Int::y)
      .Done();
  TypeBuilder<Vector3Int>("TarnEngine.Vector3Int").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<int, int, int>({"x", "y", "z"})
      .Field("x", &Vector3Int::x).Field("y", &Vector3Int::y).Field("z", &Vector3Int::z)
      .Serialized("x", &Vector3Int::x).Serialized("y", &Vector3Int::y).Serialized("z", &Vector3Int::z)
      .Done();
  // The cast selects the overload of Euler that takes three floats, since a bare function name
  // would not tell the template which one is meant. eulerAngles is computed from the quaternion
  // and is read-only here; the data form holds just x, y, z and w.
  TypeBuilder<Quaternion>("TarnEngine.Quaternion").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<float, float, float, float>({"x", "y", "z", "w"})
      .Field("x", &Quaternion::x).Field("y", &Quaternion::y).Field("z", &Quaternion::z).Field("w", &Quaternion::w)
      .ReadOnly("eulerAngles", &Quaternion::EulerAngles)
      .StaticMethod("Euler", static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler), {"x", "y", "z"})
      .Serialized("x", &Quaternion::x).Serialized("y", &Quaternion::y).Serialized("z", &Quaternion::z)
      .Serialized("w", &Quaternion::w)
      .Done();
  TypeBuilder<Color>("TarnEngine.Color").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<float, float, float>({"r", "g", "b"})
      .Constructor<float, float, float, float>({"r", "g", "b", "a"})
      .Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a)
      .Serialized("r", &Color::r).Serialized("g", &Color::g).Serialized("b", &Color::b).Serialized("a", &Color::a)
      .Done();
  // The channels are uint8_t, whose System.Byte entry RegisterPrimitives has already made.
  TypeBuilder<Color32>("TarnEngine.Color32").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<uint8_t, uint8_t, uint8_t, uint8_t>({"r", "g", "b", "a"})
      .Field("r", &Color32::r).Field("g", &Color32::g).Field("b", &Color32::b).Field("a", &Color32::a)
      .Serialized("r", &Color32::r).Serialized("g", &Color32::g).Serialized("b", &Color32::b)
      .Serialized("a", &Color32::a)
      .Done();
  // center and size are computed by getters, so they are read-only and stay out of the data form,
  // which holds the four stored numbers.
  TypeBuilder<Rect>("TarnEngine.Rect").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<float, float, float, float>({"x", "y", "width", "height"})
      .Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height)
      .ReadOnly("center", &Rect::Center).ReadOnly("size", &Rect::Size)
      .Method("Contains", &Rect::Contains, {"point"})
      .Serialized("x", &Rect::x).Serialized("y", &Rect::y).Serialized("width", &Rect::width)
      .Serialized("height", &Rect::height)
      .Done();
  TypeBuilder<RectInt>("TarnEngine.RectInt").Assembly(kEngine).ValueType()
      .Constructor<>().Constructor<int, int, int, int>({"x", "y", "width", "height"})
      .Field("x", &RectInt::x).Field("y", &RectInt::y).Field("width", &RectInt::width)
      .Field("height", &RectInt::height)
      .Serialized("x", &RectInt::x).Serialized("y", &RectInt::y).Serialized("width", &RectInt::width)
      .Serialized("height", &RectInt::height)
      .Done();
}

// A live object, or the engine's null-reference error (a destroyed object reads as null).
Object* Live(Object* o) {
  // The null test has to come first, because IsAlive is called through the pointer.
  if (!o || !o->IsAlive()) throw NullReferenceError();
  return o;
}

// A component type named by its script name (or full name); null when none is registered.
const TypeInfo* TypeNamed(const std::string& name) {
  // The script name wins when a text matches one type by script name and another by full name.
  // Nothing here checks that the type found is a component: ComponentOfType simply finds no match
  // for another kind of type, and turns null into null.
  if (const TypeInfo* t = TypeRegistry::FindByScriptName(name)) return t;
  return TypeRegistry::Find(name);
}

// Adds a component of a registered type the way scene data does: a component
// type with a factory (the transform and abstract bases have none).
Component* AddComponentOfType(SceneObject& o, const TypeInfo* type) {
  // The argument is checked before the object, so a null type is reported as ArgumentNullError
  // even when the object is destroyed as well.
  if (!type) throw ArgumentNullError("componentType");
  if (!o.IsAlive()) throw NullReferenceError();
  const TypeMembers& m = type->Members();
  // Being derived from Component is not enough: the type also needs a factory. Both tests come
  // before new_component is called, so a refused request creates nothing.
  if (!type->IsSubclassOf(TypeRegistry::Of<Component>()) || !m.new_component)
    throw ArgumentError("AddComponent asks for a component type that can be added: " + type->FullName(),
                        "componentType");
  // The callbacks registered for the type are handed over together with the new component, so they
  // must come from the same TypeMembers as the factory.
  return o.AddComponent(m.new_component(), m.component_callbacks);
}

// The first component of `type` (or a type derived from it) on the object, or null.
Component* ComponentOfType(const SceneObject& o, const TypeInfo* type) {
  if (!type) return nullptr;
  // Searches in index order, so the lowest index wins when several components match.
  for (int i = 0; i < o.ComponentCount(); ++i) {
    Component* c = o.GetComponentAt(i);
    // Empty slots, destroyed components and components without type information are skipped.
    // Matching is by assignability: asking for Transform also finds a RectTransform, which is
    // registered with Transform as its base.
    if (c && c->IsAlive() && c->GetTypeInfo() && c->GetTypeInfo()->IsAssignableTo(type)) return c;
  }
  return nullptr;
}

// Each class is registered after the one it names in Base, for example Component, then Transform,
// then RectTransform. Keep that order when adding a type.
void RegisterObjects() {
  // The static methods pass their argument through Live, so a null or already destroyed object
  // raises NullReferenceError before the engine function is called. The two forms of Destroy
  // differ in their argument count.
  TypeBuilder<Object>("TarnEngine.Object").Assembly(kEngine)
      .Property("name", [](const Object& o) { return o.Name(); }, [](Object& o, std::string n) { o.SetName(std::move(n)); })
      .Method("GetInstanceID", &Object::GetInstanceID)
      .StaticMethod("Destroy", [](Object* o) { Destroy(Live(o)); }, {"obj"})
      .StaticMethod("Destroy", [](Object* o, float delay) { Destroy(Live(o), delay); }, {"obj", "t"})
      .StaticMethod("DestroyImmediate", [](Object* o) { DestroyImmediate(Live(o)); }, {"obj"})
      .StaticMethod("DontDestroyOnLoad", [](Object* o) { DontDestroyOnLoad(Live(o)); }, {"target"})
      .Done();

  // Instances come from SceneObject::Create through a Factory, not from a constructor. The lookups
  // and AddComponent treat a missing type differently: GetComponent with a null type or an unknown
  // name returns null, while AddComponent with a null type throws.
  TypeBuilder<SceneObject>("TarnEngine.SceneObject").Assembly(kEngine).Base<Object>()
      .Factory<std::string>([](std::string name) { return SceneObject::Create(std::move(name)); }, {"name"})
      .Method("AddComponent", [](SceneObject& o, const TypeInfo* type) { return AddComponentOfType(o, type); },
              {"componentType"})
      .Method("GetComponent", [](const SceneObject& o, const TypeInfo* type) { return ComponentOfType(o, type); },
              {"type"})
      .Method("GetComponent", [](const SceneObject& o, std::string type) { return ComponentOfType(o, TypeNamed(type)); },
              {"type"})
      .Method("SetActive", &SceneObject::SetActive, {"value"})
      .ReadOnly("activeSelf", &SceneObject::ActiveSelf)
      .ReadOnly("activeInHierarchy", &SceneObject::ActiveInHierarchy)
      .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
      .ReadOnly("transform", &SceneObject::GetTransform)
      .StaticMethod("Find", [](std::string name) { return SceneObject::Find(name); }, {"name"})
      .Done();

  TypeBuilder<Component>("TarnEngine.Component").Assembly(kEngine).Base<Object>()
      .ReadOnly("sceneObject", &Component::GetSceneObject)
      .ReadOnly("transform", &Component::GetTransform)
      .Method("GetComponent",
              [](const Component& c, const TypeInfo* type) {
                // The search covers the object this component belongs to, so it can return the
                // component itself. A component with no scene object gives null, not an error.
                SceneObject* o = c.GetSceneObject();
                return o ? ComponentOfType(*o, type) : nullptr;
              },
              {"type"})
      .Method("GetComponent",
              [](const Component& c, std::string type) {
                SceneObject* o = c.GetSceneObject();
                return o ? ComponentOfType(*o, TypeNamed(type)) : nullptr;
              },
              {"type"})
      .Done();

  // enabled is registered once as a property and once for the data form. The data form also goes
  // through SetEnabled, so loading a value takes the same path as assigning it.
  TypeBuilder<Behaviour>("TarnEngine.Behaviour").Assembly(kEngine).Base<Component>()
      .Property("enabled", &Behaviour::Enabled, &Behaviour::SetEnabled)
      .ReadOnly("isActiveAndEnabled", &Behaviour::IsActiveAndEnabled)
      .SerializedProperty("enabled", [](const Behaviour& b) { return b.Enabled(); },
                          [](Behaviour& b, bool on) { b.SetEnabled(on); })
      .Done();

  // Just the local position, rotation and scale are in the data form; the world-space properties,
  // the Euler angles and the parent are not. The stored values are applied through the setters and
  // not written into fields. SetParent is called with one argument or with two, so lambdas fix
  // which call each script overload makes.
  TypeBuilder<Transform>("TarnEngine.Transform").Assembly(kEngine).Base<Component>()
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .ReadOnly("lossyScale", &Transform::LossyScale)
      .Property("parent", &Transform::Parent, [](Transform& t, Transform* p) { t.SetParent(p); })
      .ReadOnly("root", &Transform::Root)
      .ReadOnly("childCount", &Transform::ChildCount)
      .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); }, {"parent"})
      .Method("SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); },
              {"parent", "worldPositionStays"})
      .Method("GetChild", &Transform::GetChild, {"index"})
      .Method("Find", [](const Transform& t, std::string path) { return t.Find(path); }, {"n"})
      .Method("IsChildOf", &Transform::IsChildOf, {"parent"})
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex, {"index"})
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("Translate", [](Transform& t, Vector3 d) { t.Translate(d); }, {"translation"})
      .Method("Rotate", [](Transform& t, Vector3 e) { t.Rotate(e); }, {"eulers"})
      .Method("TransformPoint", &Transform::TransformPoint, {"position"})
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint, {"position"})
      .SerializedProperty("localPosition", [](const Transform& t) { return t.LocalPosition(); },
                          [](Transform& t, Vector3 v) { t.SetLocalPosition(v); })
      .SerializedProperty("localRotation", [](const Transform& t) { return t.LocalRotation(); },
                          [](Transform& t, Quaternion q) { t.SetLocalRotation(q); })
      .SerializedProperty("localScale", [](const Transform& t) { return t.LocalScale(); },
                          [](Transform& t, Vector3 v) { t.SetLocalScale(v); })
      .Done();

  // In the data form anchoredPosition is a Vector3 read and written through the AnchoredPosition3D
  // pair, although the script property of the same name uses AnchoredPosition. Swapping one pair
  // for the other would change the stored shape. offsetMin, offsetMax and rect are left out of the
  // data form.
  TypeBuilder<RectTransform>("TarnEngine.RectTransform").Assembly(kEngine).Base<Transform>()
      .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("offsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
      .Property("offsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
      .ReadOnly("rect", &RectTransform::GetRect)
      .SerializedProperty("anchorMin", [](const RectTransform& t) { return t.AnchorMin(); },
                          [](RectTransform& t, Vector2 v) { t.SetAnchorMin(v); })
      .SerializedProperty("anchorMax", [](const RectTransform& t) { return t.AnchorMax(); },
                          [](RectTransform& t, Vector2 v) { t.SetAnchorMax(v); })
      .SerializedProperty("anchoredPosition", [](const RectTransform& t) { return t.AnchoredPosition3D(); },
                          [](RectTransform& t, Vector3 v) { t.SetAnchoredPosition3D(v); })
      .SerializedProperty("sizeDelta", [](const RectTransform& t) { return t.SizeDelta(); },
                          [](RectTransform& t, Vector2 v) { t.SetSizeDelta(v); })
      .SerializedProperty("pivot", [](const RectTransform& t) { return t.Pivot(); },
                          [](RectTransform& t, Vector2 v) { t.SetPivot(v); })
      .Done();

  TypeBuilder<TextAsset>("TarnEngine.TextAsset").Assembly(kEngine).Base<Object>()
      .ReadOnly("text", &TextAsset::Text)
      .Method("ToString", &TextAsset::ToString)
      .Done();

  // Registered without members of its own, so that data asset classes can name it in
  // Base<DataAsset>(). No constructor is given, as the one in the class is protected.
  TypeBuilder<DataAsset>("TarnEngine.DataAsset").Assembly(kEngine).Base<Object>().Done();
  TypeBuilder<ObjectTemplate>("TarnEngine.ObjectTemplate").Assembly(kEngine).Base<Object>().Done();
}

// The order carries dependencies: the structs in RegisterValues are made of the primitives, and
// later groups build on Object from RegisterObjects. An exception from a step ends the run and
// leaves what was registered before it in place.
void DoRegister() {
  RegisterPrimitives();
  RegisterValues();
  RegisterObjects();
  RegisterDeviceTypes();
  RegisterInputAndMathTypes();
  RegisterUITypes();
}

// Becomes true only after a complete run of DoRegister, and is never reset.
std::atomic<bool> g_done{false};
// True while this thread is inside DoRegister. It is per thread so that other threads still go to
// the mutex and wait.
thread_local bool t_running = false;

// The mutex is created on first use, so a call made during static initialisation finds it ready.
// It is deliberately never deleted, so a call made while statics are being destroyed can still
// lock it.
std::mutex& RegisterMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

}  // namespace

void RegisterEngineTypes() { detail::EnsureEngineTypes(); }

namespace detail {
void EnsureEngineTypes() {
  // The t_running test has to precede the lock: if registration calls back into this function, the
  // same thread would lock a std::mutex it already holds, which is undefined. Such a nested call
  // returns at once and sees only the types registered so far.
  if (g_done.load(std::memory_order_acquire) || t_running) return;
  std::lock_guard lock(RegisterMutex());
  // Checked again under the lock. If threads A and B both find the flag false, A registers while B
  // waits; B then finds the flag true and leaves without running DoRegister a second time.
  if (g_done.load(std::memory_order_acquire)) return;
  t_running = true;
  try {
    DoRegister();
  } catch (...) {
    // Without this reset the thread would take the early return above from then on and carry on
    // with a partly filled registry. As g_done stays false, the next call tries again, and the
    // exception still reaches the caller.
    t_running = false;
    throw;
  }
  t_running = false;
  // Stored last and with release order, which pairs with the acquire loads above: a thread that
  // reads true without taking the lock also sees everything the registration wrote.
  g_done.store(true, std::memory_order_release);
}
}  // namespace detail

}  // namespace engine

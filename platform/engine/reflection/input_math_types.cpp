// Script registrations of key and pointer input and of the math helpers:
// TarnEngine.KeyCode, TouchPhase, Touch, Input, Mathf, Bounds, Matrix4x4.

#include <string>
#include <utility>

#include "platform/engine/input/input.h"
#include "platform/engine/input/key_code.h"
#include "platform/engine/input/pointer.h"
#include "platform/engine/math/bounds.h"
#include "platform/engine/math/mathf.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/quaternion.h"
#include "platform/engine/math/vector2.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/math/vector4.h"
#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {
// Each builder in this file passes this one name to Assembly, so the types registered here land in
// the same script assembly and none can drift into another through a mistyped literal.
constexpr const char* kEngine = TypeRegistry::kEngineAssembly;

// The enum is filled from two sources. Keys with individual names come from a literal table of
// name and number, while runs of consecutive keys are generated from their first C++ enumerator. A
// key added to KeyCode gets no script name by itself; it needs a table entry here or a place in
// one of the runs.
void RegisterKeyCode() {
  TypeBuilder<KeyCode> b("TarnEngine.KeyCode");
  b.Assembly(kEngine);
  // The numbers are cast to KeyCode without any check against the enumerators, so an entry that
  // disagrees with the C++ enum still compiles and binds the name to the wrong key. The values are
  // sparse on purpose: 10 and 11, for example, have no entry between Tab and Clear.
  const std::pair<const char*, int> named[] = {
      {"None", 0},          {"Backspace", 8},     {"Tab", 9},            {"Clear", 12},        {"Return", 13},
      {"Pause", 19},        {"Escape", 27},       {"Space", 32},         {"Exclaim", 33},      {"DoubleQuote", 34},
      {"Hash", 35},         {"Dollar", 36},       {"Percent", 37},       {"Ampersand", 38},    {"Quote", 39},
      {"LeftParen", 40},    {"RightParen", 41},   {"Asterisk", 42},      {"Plus", 43},         {"Comma", 44},
      {"Minus", 45},        {"Period", 46},       {"Slash", 47},         {"Colon", 58},        {"Semicolon", 59},
      {"Less", 60},         {"Equals", 61},       {"Greater", 62},       {"Question", 63},     {"At", 64},
      {"LeftBracket", 91},  {"Backslash", 92},    {"RightBracket", 93},  {"Caret", 94},        {"Underscore", 95},
      {"BackQuote", 96},    {"Delete", 127},      {"KeypadPeriod", 266}, {"KeypadDivide", 267},
      {"KeypadMultiply", 268}, {"KeypadMinus", 269}, {"KeypadPlus", 270}, {"KeypadEnter", 271},
      {"KeypadEquals", 272}, {"UpArrow", 273},    {"DownArrow", 274},    {"RightArrow", 275},  {"LeftArrow", 276},
      {"Insert", 277},      {"Home", 278},        {"End", 279},          {"PageUp", 280},      {"PageDown", 281},
      {"Numlock", 300},     {"CapsLock", 301},    {"ScrollLock", 302},   {"RightShift", 303},  {"LeftShift", 304},
      {"RightControl", 305}, {"LeftControl", 306}, {"RightAlt", 307},    {"LeftAlt", 308},     {"Menu", 319},
  };
  for (const auto& [n, v] : named) b.Enum(n, static_cast<KeyCode>(v));
  // The runs: Alpha0-9, A-Z, Keypad0-9, F1-F15, Mouse0-6.
  auto run = [&b](const std::string& prefix, int first, int count, int start_label) {
    // Label and value advance together, which relies on the enumerators of a run being
    // consecutive. For the function keys, first is F1 and start_label is 1, so i = 0 gives "F1"
    // and i = 14 gives "F15" with the value F1 + 14.
    for (int i = 0; i < count; ++i) b.Enum(prefix + std::to_string(start_label + i), static_cast<KeyCode>(first + i));
  };
  run("Alpha", static_cast<int>(KeyCode::Alpha0), 10, 0);
  // Letters can't go through run, which appends a number to its prefix. Here the name is the
  // character itself: i = 2 gives "C" with the value KeyCode::A + 2.
  for (int i = 0; i < 26; ++i)
    b.Enum(std::string(1, static_cast<char>('A' + i)), static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i));
  run("Keypad", static_cast<int>(KeyCode::Keypad0), 10, 0);
  run("F", static_cast<int>(KeyCode::F1), 15, 1);
  run("Mouse", static_cast<int>(KeyCode::Mouse0), 7, 0);
  // The builder is a named variable because its entries are added over several statements and run
  // captures it by reference. Done therefore has to come after the last run.
  b.Done();
}

// Scripts see a single Input type, but its members come from two C++ classes: keys, axes, buttons
// and typed text from Input, touches and the mouse from Pointer. The properties registered here
// pass nullptr where a setter would go, so scripts can read them but not assign them.
void RegisterInput() {
  TypeBuilder<TouchPhase>("TarnEngine.TouchPhase").Assembly(kEngine)
      .Enum("Began", TouchPhase::Began)
      .Enum("Moved", TouchPhase::Moved)
      .Enum("Stationary", TouchPhase::Stationary)
      .Enum("Ended", TouchPhase::Ended)
      .Enum("Canceled", TouchPhase::Canceled)
      .Done();
  // Touch offers its members through Field alone. Unlike Bounds further down, it has no Serialized
  // entries.
  TypeBuilder<Touch>("TarnEngine.Touch").Assembly(kEngine).ValueType()
      .Constructor<>()
      .Field("fingerId", &Touch::fingerId)
      .Field("position", &Touch::position)
      .Field("deltaPosition", &Touch::deltaPosition)
      .Field("phase", &Touch::phase)
      .Done();
  // The axis and button calls are wrapped in lambdas taking std::string. That makes the registered
  // parameter a string whatever type the C++ functions declare for it.
  TypeBuilder<Input>("TarnEngine.Input").Assembly(kEngine)
      .StaticMethod("GetKey", &Input::GetKey, {"key"})
      .StaticMethod("GetKeyDown", &Input::GetKeyDown, {"key"})
      .StaticMethod("GetKeyUp", &Input::GetKeyUp, {"key"})
      .StaticProperty("anyKey", &Input::anyKey, nullptr)
      .StaticProperty("anyKeyDown", &Input::anyKeyDown, nullptr)
      .StaticMethod("GetAxisRaw", [](std::string axis) { return Input::GetAxisRaw(axis); }, {"axisName"})
      .StaticMethod("GetButton", [](std::string b) { return Input::GetButton(b); }, {"buttonName"})
      .StaticMethod("GetButtonDown", [](std::string b) { return Input::GetButtonDown(b); }, {"buttonName"})
      .StaticMethod("GetButtonUp", [](std::string b) { return Input::GetButtonUp(b); }, {"buttonName"})
      .StaticProperty("inputString", [] { return Input::inputString(); }, nullptr)
      .StaticProperty("touchCount", &Pointer::touchCount, nullptr)
      .StaticMethod("GetTouch", &Pointer::GetTouch, {"index"})
      .StaticProperty("touchSupported", &Pointer::touchSupported, nullptr)
      .StaticProperty("mousePosition", [] {
        // The pointer position is two-dimensional in C++ but a Vector3 for scripts, so z is filled
        // with zero: (640, 360) arrives as (640, 360, 0).
        Vector2 p = Pointer::mousePosition();
        return Vector3(p.x, p.y, 0.0f);
      }, nullptr)
      .StaticProperty("mouseScrollDelta", &Pointer::mouseScrollDelta, nullptr)
      .StaticMethod("GetMouseButton", &Pointer::GetMouseButton, {"button"})
      .StaticMethod("GetMouseButtonDown", &Pointer::GetMouseButtonDown, {"button"})
      .StaticMethod("GetMouseButtonUp", &Pointer::GetMouseButtonUp, {"button"})
      .Done();
}

// Wrapping a call in a lambda pins down its parameter types. Abs, Min, Max and Clamp are offered
// in their float form only, and Encapsulate and Expand are each registered twice under one name,
// told apart by the parameter type.
void RegisterMath() {
  // Mathf gets constants and static methods but no constructor entry. NegativeInfinity is the
  // negated Infinity constant, so the two can't get out of step.
  TypeBuilder<Mathf>("TarnEngine.Mathf").Assembly(kEngine).ValueType()
      .Constant("PI", Mathf::PI)
      .Constant("Deg2Rad", Mathf::Deg2Rad)
      .Constant("Rad2Deg", Mathf::Rad2Deg)
      .Constant("Infinity", Mathf::Infinity)
      .Constant("NegativeInfinity", -Mathf::Infinity)
      .Constant("Epsilon", Mathf::Epsilon)
      .StaticMethod("Abs", [](float v) { return Mathf::Abs(v); }, {"f"})
      .StaticMethod("Sign", &Mathf::Sign, {"f"})
      .StaticMethod("Min", [](float a, float b) { return Mathf::Min(a, b); }, {"a", "b"})
      .StaticMethod("Max", [](float a, float b) { return Mathf::Max(a, b); }, {"a", "b"})
      .StaticMethod("Clamp", [](float v, float lo, float hi) { return Mathf::Clamp(v, lo, hi); },
                    {"value", "min", "max"})
      .StaticMethod("Clamp01", &Mathf::Clamp01, {"value"})
      .StaticMethod("Lerp", &Mathf::Lerp, {"a", "b", "t"})
      .StaticMethod("LerpUnclamped", &Mathf::LerpUnclamped, {"a", "b", "t"})
      .StaticMethod("InverseLerp", &Mathf::InverseLerp, {"a", "b", "value"})
      .StaticMethod("MoveTowards", &Mathf::MoveTowards, {"current", "target", "maxDelta"})
      .StaticMethod("Approximately", &Mathf::Approximately, {"a", "b"})
      .StaticMethod("Repeat", &Mathf::Repeat, {"t", "length"})
      .StaticMethod("PingPong", &Mathf::PingPong, {"t", "length"})
      .StaticMethod("DeltaAngle", &Mathf::DeltaAngle, {"current", "target"})
      .StaticMethod("SmoothStep", &Mathf::SmoothStep, {"from", "to", "t"})
      .StaticMethod("FloorToInt", &Mathf::FloorToInt, {"f"})
      .StaticMethod("CeilToInt", &Mathf::CeilToInt, {"f"})
      .StaticMethod("RoundToInt", &Mathf::RoundToInt, {"f"})
      .StaticMethod("Round", &Mathf::Round, {"f"})
      .StaticMethod("IsPowerOfTwo", &Mathf::IsPowerOfTwo, {"value"})
      .Done();
  // The box is held as center and extents, and size, min and max go through accessor methods.
  // Those two members are listed both as Field and as Serialized; the calls are separate
  // registrations, so a new member that should be reachable in both ways needs both.
  TypeBuilder<Bounds>("TarnEngine.Bounds").Assembly(kEngine).ValueType()
      .Constructor<>()
      .Constructor<Vector3, Vector3>({"center", "size"})
      .Field("center", &Bounds::center)
      .Field("extents", &Bounds::extents)
      .Property("size", &Bounds::Size, [](Bounds& b, Vector3 s) { b.SetSize(s); })
      .ReadOnly("min", &Bounds::Min)
      .ReadOnly("max", &Bounds::Max)
      .Method("SetMinMax", &Bounds::SetMinMax, {"min", "max"})
      .Method("Encapsulate", [](Bounds& b, Vector3 p) { b.Encapsulate(p); }, {"point"})
      .Method("Encapsulate", [](Bounds& b, Bounds o) { b.Encapsulate(o); }, {"bounds"})
      .Method("Expand", [](Bounds& b, float a) { b.Expand(a); }, {"amount"})
      .Method("Expand", [](Bounds& b, Vector3 a) { b.Expand(a); }, {"amount"})
      .Method("Contains", &Bounds::Contains, {"point"})
      .Method("Intersects", &Bounds::Intersects, {"bounds"})
      .Method("ClosestPoint", &Bounds::ClosestPoint, {"point"})
      .Method("SqrDistance", &Bounds::SqrDistance, {"point"})
      .Serialized("center", &Bounds::center)
      .Serialized("extents", &Bounds::extents)
      .Done();
  // The names op_Multiply and op_Equality are the ones .NET metadata uses for the operators * and
  // ==. The two op_Multiply entries cover matrix times matrix and matrix times Vector4, and the
  // type of the right operand selects between them.
  TypeBuilder<Matrix4x4>("TarnEngine.Matrix4x4").Assembly(kEngine).ValueType()
      .Constructor<>()
      .StaticProperty("zero", &Matrix4x4::Zero, nullptr)
      .StaticProperty("identity", &Matrix4x4::Identity, nullptr)
      .StaticMethod("Translate", &Matrix4x4::Translate, {"vector"})
      .StaticMethod("Rotate", &Matrix4x4::Rotate, {"q"})
      .StaticMethod("Scale", &Matrix4x4::Scale, {"vector"})
      .StaticMethod("TRS", &Matrix4x4::TRS, {"pos", "q", "s"})
      .StaticMethod("op_Multiply", [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; }, {"lhs", "rhs"})
      .StaticMethod("op_Multiply", [](const Matrix4x4& a, Vector4 v) { return a * v; }, {"lhs", "vector"})
      .StaticMethod("op_Equality", [](const Matrix4x4& a, const Matrix4x4& b) { return a == b; }, {"lhs", "rhs"})
      .Method("getItem", [](const Matrix4x4& m, int32_t row, int32_t col) {
        // Script indices are checked before they reach the C++ accessor. Row 3 with column 3 reads
        // the last element, while row 0 with column 4 throws.
        if (row < 0 || row > 3 || col < 0 || col > 3) throw ArgumentOutOfRangeError();
        return m(row, col);
      }, {"row", "column"})
      .Method("setItem", [](Matrix4x4& m, int32_t row, int32_t col, float v) {
        // The check precedes the assignment, so a call with a bad index leaves the matrix as it
        // was.
        if (row < 0 || row > 3 || col < 0 || col > 3) throw ArgumentOutOfRangeError();
        // The matrix comes in by reference and its call operator yields an assignable element,
        // which is what makes the write reach the caller's value.
        m(row, col) = v;
      }, {"row", "column", "value"})
      .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint, {"point"})
      .Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4, {"point"})
      .Method("MultiplyVector", &Matrix4x4::MultiplyVector, {"vector"})
      .ReadOnly("inverse", &Matrix4x4::Inverse)
      .ReadOnly("transpose", &Matrix4x4::Transpose)
      .ReadOnly("determinant", &Matrix4x4::Determinant)
      .ReadOnly("isIdentity", &Matrix4x4::IsIdentity)
      .Method("GetColumn", [](const Matrix4x4& m, int32_t i) {
        // Columns run from 0 to 3, and a negative index is refused as well because the parameter
        // is signed.
        if (i < 0 || i > 3) throw ArgumentOutOfRangeError();
        return m.GetColumn(i);
      }, {"index"})
      .Method("GetRow", [](const Matrix4x4& m, int32_t i) {
        if (i < 0 || i > 3) throw ArgumentOutOfRangeError();
        return m.GetRow(i);
      }, {"index"})
      .Method("SetColumn", [](Matrix4x4& m, int32_t i, Vector4 v) {
        // Throwing ahead of SetColumn means a refused index changes no element.
        if (i < 0 || i > 3) throw ArgumentOutOfRangeError();
        m.SetColumn(i, v);
      }, {"index", "column"})
      .Method("SetRow", [](Matrix4x4& m, int32_t i, Vector4 v) {
        // The same order holds for rows: first the range, then the write.
        if (i < 0 || i > 3) throw ArgumentOutOfRangeError();
        m.SetRow(i, v);
      }, {"index", "row"})
      .Method("GetPosition", &Matrix4x4::GetPosition)
      .Done();
}

}  // namespace

// No once-only guard sits here, so each call runs the builders again; the run-once rule belongs to
// detail::EnsureEngineTypes. The vector types that these members take and return are not
// registered by the three calls either.
void RegisterInputAndMathTypes() {
  RegisterKeyCode();
  RegisterInput();
  RegisterMath();
}

}  // namespace engine

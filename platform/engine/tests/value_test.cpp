/*
 * Checks how a Value sorts what it is given into kinds, reads it back, prints it and compares it,
 * and which type names and messages the error classes report. A destroyable engine object, an enum
 * with type info and a plain struct supply the payloads that are not built in. The tests build
 * values directly and need no running engine; what they share is the type registry, which must
 * know the enum before its names can be printed. The error tests carry exceptions as
 * exception_ptr, so they can inspect one without throwing it first.
 */
#include "platform/engine/base/value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/base/format.h"

namespace engine {
namespace {

class Thing : public Object {
 public:
  explicit Thing(std::string name) : Object(std::move(name)) {}
  // Marks the object dead while its storage stays alive on the test's stack, so a Value that
  // refers to it can still be queried afterwards.
  void Kill() { MarkDestroyed(); }
};
// Shares only the base class with Thing, so reading a Thing as this type has to fail although
// reading it as Object works.
class OtherThing : public Object {};

enum class Shade { Light = 1, Dark = 2 };

// Gets no type info here, unlike Shade; comparison and text for a boxed Pair rest on these two
// members.
struct Pair {
  int a = 0, b = 0;
  bool operator==(const Pair&) const = default;
  std::string ToString() const { return Format("({0}, {1})", a, b); }
};

const TypeInfo& ShadeType() {
  // The static initializer registers the enum on the first call only. Later calls return the same
  // TypeInfo, which lets a test compare its address.
  static const TypeInfo& t = [] () -> const TypeInfo& {
    TypeDesc d;
    d.full_name = "Tests.Shade";
    d.kind = TypeKind::Enum;
    d.enum_entries = {{"Light", 1}, {"Dark", 2}};
    return TypeRegistry::Register<Shade>(std::move(d));
  }();
  return t;
}

TEST(ValueTest, KindsOfConstruction) {
  // Narrow integers widen to Int32, but this uint32_t must become Int64: 4000000000 is above the
  // Int32 maximum of 2147483647. Null prints as empty text, not as a word.
  struct Case {
    Value v;
    ValueKind kind;
    const char* text;
  } cases[] = {
      {Value(), ValueKind::Null, ""},
      {Value(nullptr), ValueKind::Null, ""},
      {Value(true), ValueKind::Bool, "True"},
      {Value(int8_t{-3}), ValueKind::Int32, "-3"},
      {Value(uint16_t{7}), ValueKind::Int32, "7"},
      {Value(12), ValueKind::Int32, "12"},
      {Value(uint32_t{4000000000u}), ValueKind::Int64, "4000000000"},
      {Value(int64_t{1} << 40), ValueKind::Int64, "1099511627776"},
      {Value(1.5f), ValueKind::Float, "1.5"},
      {Value(0.25), ValueKind::Double, "0.25"},
      {Value("txt"), ValueKind::String, "txt"},
      {Value(std::string("s")), ValueKind::String, "s"},
      {Value(std::string_view("sv")), ValueKind::String, "sv"},
      {Value::Bytes({1, 2, 3}), ValueKind::Host, "System.Byte[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.Kind(), c.kind) << c.text;
    EXPECT_EQ(c.v.ToString(), c.text);
  }
}

TEST(ValueTest, ExactKindAccess) {
  Value i(5);
  EXPECT_EQ(i.As<int32_t>(), 5);
  // As never converts between numbers: 5 would fit an int64_t or a float, yet both reads throw.
  // TryGet reports the same mismatch with a null pointer instead.
  EXPECT_THROW(i.As<int64_t>(), InvalidCastError);
  EXPECT_THROW(i.As<float>(), InvalidCastError);
  EXPECT_THROW(i.As<std::string>(), InvalidCastError);
  EXPECT_THROW(Value(1.0).As<float>(), InvalidCastError);
  EXPECT_TRUE(i.Is<int32_t>());
  EXPECT_FALSE(i.Is<int64_t>());
  ASSERT_NE(i.TryGet<int32_t>(), nullptr);
  EXPECT_EQ(i.TryGet<double>(), nullptr);
}

TEST(ValueTest, NullAccessByKind) {
  Value null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_THROW(null.As<int32_t>(), NullReferenceError);
  EXPECT_THROW(null.As<bool>(), NullReferenceError);
  EXPECT_THROW(null.As<std::string>(), NullReferenceError);
  EXPECT_THROW(null.As<Pair>(), NullReferenceError);
  // Reference kinds read null as null.
  EXPECT_FALSE(null.As<Ref<Thing>>());
  EXPECT_EQ(null.As<std::shared_ptr<ByteArray>>(), nullptr);
  // Asking for the type of a null is a plain "no"; only reading it as a value type throws.
  EXPECT_FALSE(null.Is<int32_t>());
}

TEST(ValueTest, ErrorMessagesAreTheFixedOnes) {
  try {
    Value().As<int32_t>();
    // Reached only if the cast did not throw. Without it a missing exception would let the test
    // pass unnoticed.
    FAIL();
  } catch (const NullReferenceError& e) {
    EXPECT_STREQ(e.what(), "Object reference not set to an instance of an object.");
    EXPECT_STREQ(e.TypeName(), "System.NullReferenceException");
  }
  try {
    Value("x").As<int32_t>();
    FAIL();
  } catch (const InvalidCastError& e) {
    EXPECT_STREQ(e.what(), "Specified cast is not valid.");
  }
}

TEST(ValueTest, EngineObjectsReadNullOnceDead) {
  Thing t("hero");
  // The Value refers to t and does not copy it, which is why killing t below changes what v reads
  // without v being assigned again.
  Value v(&t);
  EXPECT_EQ(v.Kind(), ValueKind::Object);
  EXPECT_EQ(v.As<Ref<Thing>>().Get(), &t);
  EXPECT_EQ(v.As<Ref<Object>>().Get(), &t);
  EXPECT_THROW(v.As<Ref<OtherThing>>(), InvalidCastError);
  EXPECT_EQ(v.ToString(), "hero (TarnEngine.Object)");
  t.Kill();
  EXPECT_TRUE(v.IsNull());
  // Death changes the result of IsNull but not the kind, so code that switches on Kind must still
  // test for null before using the object.
  EXPECT_EQ(v.Kind(), ValueKind::Object);
  EXPECT_FALSE(v.As<Ref<Thing>>());
  EXPECT_EQ(v.ToString(), "");
  EXPECT_EQ(v, Value());
}

TEST(ValueTest, BoxedStructsAndEnums) {
  // Called for its side effect: the enum must be registered before the names below can be looked
  // up.
  ShadeType();
  Value e = Value::Box(Shade::Dark);
  EXPECT_EQ(e.Kind(), ValueKind::Host);
  EXPECT_EQ(e.As<Shade>(), Shade::Dark);
  EXPECT_EQ(e.ToString(), "Dark");
  EXPECT_EQ(e.ToString("D"), "2");
  // 9 matches neither entry (1 and 2), so the number itself is printed.
  EXPECT_EQ(Value::Box(static_cast<Shade>(9)).ToString(), "9");
  EXPECT_EQ(e.GetTypeInfo(), &ShadeType());
  EXPECT_THROW(e.As<Pair>(), InvalidCastError);

  Value p = Value::Box(Pair{1, 2});
  EXPECT_EQ(p.ToString(), "(1, 2)");
  EXPECT_EQ(p.As<Pair>().b, 2);
  EXPECT_EQ(p, Value::Box(Pair{1, 2}));  // boxed values compare by value
  EXPECT_NE(p, Value::Box(Pair{2, 1}));
}

TEST(ValueTest, Equality) {
  EXPECT_EQ(Value(1), Value(1));
  EXPECT_NE(Value(1), Value(int64_t{1}));  // exact kinds, as boxed numbers compare
  EXPECT_NE(Value(1), Value());
  EXPECT_EQ(Value("a"), Value(std::string("a")));
  EXPECT_EQ(Value(), Value(nullptr));
  // Differs from the double operator ==, under which NaN is unequal even to itself.
  EXPECT_EQ(Value(std::nan("")), Value(std::nan("")));  // boxed NaN equals itself
  auto bytes = std::make_shared<ByteArray>(std::vector<uint8_t>{1});
  EXPECT_EQ(Value(bytes), Value(bytes));
  // Same contents but a separate array, so unequal; a boxed Pair with equal fields would compare
  // equal.
  EXPECT_NE(Value(bytes), Value::Bytes({1}));  // arrays by identity
}

TEST(ValueTest, ErrorsAsValues) {
  Value v = Value::FromError(std::make_exception_ptr(TimeoutError()));
  auto err = v.AsHost<ErrorObject>();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->TypeName(), "System.TimeoutException");
  EXPECT_EQ(err->Message(), "The operation has timed out.");
  EXPECT_EQ(v.ToString(), "System.TimeoutException: The operation has timed out.");
  // Rethrowing restores the concrete C++ type, so a handler for TimeoutError still matches after
  // the trip through a Value.
  EXPECT_THROW(err->Rethrow(), TimeoutError);
}

TEST(ValueTest, TypeInfoOfKinds) {
  EXPECT_EQ(Value().GetTypeInfo(), nullptr);
  EXPECT_EQ(Value(1).GetTypeInfo()->FullName(), "System.Int32");
  EXPECT_EQ(Value(1.0f).GetTypeInfo()->FullName(), "System.Single");
  EXPECT_EQ(Value("s").GetTypeInfo()->FullName(), "System.String");
  EXPECT_EQ(Value::Bytes({}).GetTypeInfo()->FullName(), "System.Byte[]");
}

TEST(ErrorsTest, DefaultMessagesAndTypeNames) {
  // Each row is checked as "type: message". A named argument adds a second line to the text, and a
  // standard exception from outside this hierarchy is reported as System.Exception with its own
  // what() text.
  struct Case {
    std::exception_ptr e;
    const char* type;
    const char* message;
  } cases[] = {
      {std::make_exception_ptr(Exception()), "System.Exception", "Exception of type 'System.Exception' was thrown."},
      {std::make_exception_ptr(OperationCanceledError()), "System.OperationCanceledException", "The operation was canceled."},
      {std::make_exception_ptr(InvalidOperationError()), "System.InvalidOperationException",
       "Operation is not valid due to the current state of the object."},
      {std::make_exception_ptr(ArgumentNullError("target")), "System.ArgumentNullException",
       "Value cannot be null.\nParameter name: target"},
      {std::make_exception_ptr(ArgumentOutOfRangeError()), "System.ArgumentOutOfRangeException",
       "Specified argument was out of the range of valid values."},
      {std::make_exception_ptr(KeyNotFoundError()), "System.Collections.Generic.KeyNotFoundException",
       "The given key was not present in the dictionary."},
      {std::make_exception_ptr(NotSupportedError("no")), "System.NotSupportedException", "no"},
      {std::make_exception_ptr(std::runtime_error("plain")), "System.Exception", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeError(c.e), std::string(c.type) + ": " + c.message);
  }
}

TEST(ErrorsTest, HierarchyAndInner) {
  try {
    throw ArgumentNullError("x");
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.ParamName(), "x");
  }
  auto inner = std::make_exception_ptr(IOError());
  // An explicitly empty message stays empty; the default text is used only when no message is
  // passed.
  InvalidOperationError outer("", inner);
  EXPECT_EQ(outer.InnerException(), inner);
  EXPECT_EQ(outer.Message(), "");
}

}  // namespace
}  // namespace engine

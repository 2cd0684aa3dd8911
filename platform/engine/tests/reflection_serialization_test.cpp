// JSON read and write of stored fields through the registry.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/math/vector3.h"
#include "platform/engine/reflection/serialization.h"
#include "platform/engine/reflection/type_builder.h"

namespace {

using engine::Json;

// Checks how registered C++ types turn into JSON and back: whole records, single bad values,
// derived records, and boxed values handled through their type info. Load and save hooks append to
// one shared list, which shows the order in which nested records are visited. The fixture
// registers the types once, empties that list and makes its own log console the current one, so
// tests can count the warnings a read or write produced.
std::vector<std::string>& Hooks() {
  static std::vector<std::string> h;
  return h;
}

// Numbering starts at 1, so a stored shade is the enumerator's value and not its position: Dark is
// written as 2.
enum class Shade { Light = 1, Dark = 2 };

struct Leaf : engine::SerializationCallbacks {
  int n = 0;
  // Logging n shows that the fields were filled before the hook ran.
  void OnAfterLoad() override { Hooks().push_back("leaf.load " + std::to_string(n)); }
  void OnBeforeSave() override { Hooks().push_back("leaf.save"); }
  bool operator==(const Leaf& o) const { return n == o.n; }
};

struct Loose {
  int z = 0;
};

// Has one field per kind of stored value: integers of several widths, floats, text, an enum, a
// nested struct, a list, an optional and shared pointers. The null and absent forms of the last
// ones are tested separately.
struct Record : engine::SerializationCallbacks {
  bool flag = false;
  int32_t count = 0;
  uint8_t small = 0;
  int64_t big = 0;
  float ratio = 0.0f;
  double precise = 0.0;
  std::string text;
  Shade shade = Shade::Light;
  engine::Vector3 pos;
  std::vector<int> numbers;
  std::optional<Leaf> maybe;
  std::shared_ptr<Leaf> shared;
  std::vector<std::shared_ptr<Leaf>> leaves;
  Leaf plain;
  Loose loose;  // its type is never registered
  void OnAfterLoad() override { Hooks().push_back("record.load"); }
  void OnBeforeSave() override { Hooks().push_back("record.save"); }
};

struct Tagged : Record {
  std::string tag;
};

// A host class: a reference type whose whole value is its stored fields.
struct Handle : engine::HostObject {
  int id = 0;
  // Looks up the entry registered for Handle, so Register must have run before this can give a
  // usable type.
  const engine::TypeInfo* GetTypeInfo() const override { return engine::TypeRegistry::Of<Handle>(); }
};

void Register() {
  static bool done = [] {
    engine::TypeBuilder<Shade>("SerialTest.Shade").Enum("Light", Shade::Light).Enum("Dark", Shade::Dark).Done();
    engine::TypeBuilder<Leaf>("SerialTest.Leaf").Serialized("n", &Leaf::n).Done();
    // The order of these calls is the order of keys in the written JSON, which the round-trip test
    // compares as text.
    engine::TypeBuilder<Record>("SerialTest.Record")
        .Serialized("flag", &Record::flag)
        .Serialized("count", &Record::count)
        .Serialized("small", &Record::small)
        .Serialized("big", &Record::big)
        .Serialized("ratio", &Record::ratio)
        .Serialized("precise", &Record::precise)
        .Serialized("text", &Record::text)
        .Serialized("shade", &Record::shade)
        .Serialized("pos", &Record::pos)
        .Serialized("numbers", &Record::numbers)
        .Serialized("maybe", &Record::maybe)
        .Serialized("shared", &Record::shared)
        .Serialized("leaves", &Record::leaves)
        .Serialized("plain", &Record::plain)
        .Serialized("loose", &Record::loose)
        .Done();
    // Naming Record as the base brings in its stored fields ahead of tag.
    engine::TypeBuilder<Tagged>("SerialTest.Tagged").Base<Record>().Serialized("tag", &Tagged::tag).Done();
    engine::TypeBuilder<Handle>("SerialTest.Handle").Serialized("id", &Handle::id).Done();
    return true;
  }();
  (void)done;
}

class SerializationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    Hooks().clear();
    // Remembers the console in use so that TearDown can put it back. The replacement is a member
    // of the fixture and must not stay current after the fixture is destroyed.
    previous_ = engine::LogConsole::Current();
    engine::LogConsole::SetCurrent(&console_);
  }
  void TearDown() override { engine::LogConsole::SetCurrent(previous_); }
  int Warnings(const std::string& part) const {
    int n = 0;
    // Counts only warnings whose text contains the given part; other log types are passed over.
    for (const auto& e : console_.Entries())
      if (e.type == engine::LogType::Warning && e.text.find(part) != std::string::npos) ++n;
    return n;
  }

  engine::LogConsole console_;
  engine::LogConsole* previous_ = nullptr;
};

TEST_F(SerializationTest, RecordsRoundTripWithTheirStoredForm) {
  Record r;
  r.flag = true;
  r.count = -5;
  r.small = 200;
  // 2 to the power 40 is 1099511627776, which does not fit 32 bits, so a narrowing step on the way
  // would show.
  r.big = int64_t{1} << 40;
  // Must be written as 0.1. Widened to double without care, the float would print as
  // 0.10000000149011612.
  r.ratio = 0.1f;
  r.precise = 0.1;
  r.text = "h\u00e9";
  r.shade = Shade::Dark;
  r.pos = {1, 2, 3};
  r.numbers = {4, 5};
  r.maybe = Leaf{};
  r.maybe->n = 7;
  // The null entry is written as null but comes back as a default Leaf, unlike the lone null
  // pointer in shared, which stays null.
  r.leaves = {std::make_shared<Leaf>(), nullptr};
  r.leaves[0]->n = 8;
  r.plain.n = 9;
  // Three leaves get their save hook: maybe, the first entry of leaves, and plain. The null
  // pointers trigger none.
  Json j = engine::ToJson(r);
  EXPECT_EQ(j.dump(),
            R"({"flag":true,"count":-5,"small":200,"big":1099511627776,"ratio":0.1,"precise":0.1,"text":"hé",)"
            R"("shade":2,"pos":{"x":1.0,"y":2.0,"z":3.0},"numbers":[4,5],"maybe":{"n":7},"shared":null,)"
            R"("leaves":[{"n":8},null],"plain":{"n":9},"loose":null})");
  // Before-save runs on the record first, then on the records inside it.
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"record.save", "leaf.save", "leaf.save", "leaf.save"}));
  // The Loose field is written as null with a single warning, and no other field may cause one.
  EXPECT_EQ(Warnings("SerialTest") + Warnings("Loose"), 1);  // the unregistered field

  Hooks().clear();
  Record back;
  engine::FromJson(j, back);
  EXPECT_TRUE(back.flag);
  EXPECT_EQ(back.count, -5);
  EXPECT_EQ(back.small, 200);
  EXPECT_EQ(back.big, r.big);
  EXPECT_EQ(back.ratio, 0.1f);
  EXPECT_EQ(back.text, r.text);
  EXPECT_EQ(back.shade, Shade::Dark);
  EXPECT_EQ(back.pos, r.pos);
  EXPECT_EQ(back.numbers, r.numbers);
  ASSERT_TRUE(back.maybe.has_value());
  EXPECT_EQ(back.maybe->n, 7);
  EXPECT_EQ(back.shared, nullptr);
  ASSERT_EQ(back.leaves.size(), 2u);
  ASSERT_NE(back.leaves[1], nullptr);  // a stored list holds records, never holes
  EXPECT_EQ(back.leaves[0]->n, 8);
  // After-load runs on the inner records first, the outer record last.
  EXPECT_EQ(Hooks().back(), "record.load");
  // The optional is the first registered field that holds a Leaf, so its hook, with n already 7,
  // comes first.
  EXPECT_EQ(Hooks().front(), "leaf.load 7");
}

TEST_F(SerializationTest, BadOrMissingValuesKeepTheFieldAndWarn) {
  // One input, a test on the resulting record, and the exact number of log entries the read may
  // leave.
  struct Case {
    const char* json;
    std::function<bool(const Record&)> check;
    int warnings;
  };
  // Wrong types and out-of-range numbers leave the field as it was and warn: 256 is one more than
  // a uint8_t can hold, and 1.5 is not whole, while 3.0 is and is accepted. A null is no error; it
  // empties text and lists. Missing and unknown keys pass silently.
  const std::vector<Case> cases = {
      {R"({})", [](const Record& r) { return r.count == 11 && r.text == "keep"; }, 0},
      {R"({"count":"12"})", [](const Record& r) { return r.count == 11; }, 1},
      {R"({"count":1.5})", [](const Record& r) { return r.count == 11; }, 1},
      {R"({"count":3.0})", [](const Record& r) { return r.count == 3; }, 0},
      {R"({"small":256})", [](const Record& r) { return r.small == 0; }, 1},
      {R"({"flag":1})", [](const Record& r) { return r.flag; }, 0},
      {R"({"shade":"Dark"})", [](const Record& r) { return r.shade == Shade::Dark; }, 0},
      {R"({"shade":"Dusk"})", [](const Record& r) { return r.shade == Shade::Light; }, 1},
      {R"({"ratio":"NaN","precise":"-Infinity"})",
       [](const Record& r) { return std::isnan(r.ratio) && r.precise == -INFINITY; }, 0},
      {R"({"ratio":1e300})", [](const Record& r) { return r.ratio == INFINITY; }, 0},  // beyond float: infinite
      {R"({"ratio":-1e39})", [](const Record& r) { return r.ratio == -INFINITY; }, 0},
      {R"({"text":null,"numbers":null})", [](const Record& r) { return r.text.empty() && r.numbers.empty(); }, 0},
      {R"({"numbers":{"a":1}})", [](const Record& r) { return r.numbers.size() == 1; }, 1},
      {R"({"pos":[1,2,3]})", [](const Record& r) { return r.pos == engine::Vector3(); }, 1},
      {R"({"loose":{"z":1},"count":4})", [](const Record& r) { return r.count == 4; }, 1},
      {R"({"unknown":1})", [](const Record& r) { return r.count == 11; }, 0},
  };
  for (const auto& c : cases) {
    console_.ClearEntries();
    Record r;
    // Values that differ from the defaults, so a kept field can be told from one that was reset.
    r.count = 11;
    r.text = "keep";
    r.numbers = {1};
    engine::FromJson(Json::parse(c.json), r);
    EXPECT_TRUE(c.check(r)) << c.json;
    // Counts entries of all types, so an unexpected message of any kind fails the case too.
    EXPECT_EQ(static_cast<int>(console_.EntryCount()), c.warnings) << c.json;
  }
  // Warnings name the field they are about.
  console_.ClearEntries();
  Record r;
  engine::FromJson(Json::parse(R"({"count":"x"})"), r);
  EXPECT_EQ(Warnings("field 'count'"), 1);
}

TEST_F(SerializationTest, BaseFieldsComeFirstAndDerivedRecordsReadBoth) {
  Tagged t;
  t.tag = "t1";
  t.count = 2;
  Json j = engine::ToJson(t);
  auto it = j.begin();
  // The first key is the base's first field and the last value is the derived tag, so base fields
  // are written before derived ones.
  EXPECT_EQ(it.key(), "flag");
  EXPECT_EQ(j.back(), "t1");
  Tagged back;
  engine::FromJson(j, back);
  EXPECT_EQ(back.tag, "t1");
  EXPECT_EQ(back.count, 2);
}

TEST_F(SerializationTest, WholeValuesThroughTheirType) {
  // The same context serves all the reads in this test, so the warning count at the end covers
  // every one of them.
  engine::ReadContext in;
  engine::WriteContext out;
  const engine::TypeInfo* leaf = engine::TypeRegistry::Of<Leaf>();
  engine::Value v = engine::ReadValue(*leaf, Json::parse(R"({"n":3})"), in);
  EXPECT_EQ(v.As<Leaf>().n, 3);
  EXPECT_EQ(engine::WriteValue(*leaf, v, out).dump(), R"({"n":3})");
  const engine::TypeInfo* shade = engine::TypeRegistry::Of<Shade>();
  // An enum is read from its number and written back as a number.
  EXPECT_EQ(engine::ReadValue(*shade, Json(2), in).As<Shade>(), Shade::Dark);
  EXPECT_EQ(engine::WriteValue(*shade, engine::Value::Box(Shade::Light), out), Json(1));
  // 0.5 is exact in both float and double, so the comparison needs no tolerance.
  EXPECT_EQ(engine::ReadValue(engine::TypeRegistry::Single(), Json(0.5), in), engine::Value(0.5f));
  EXPECT_EQ(engine::WriteValue(engine::TypeRegistry::String(), engine::Value("a"), out), Json("a"));
  const engine::TypeInfo* handle = engine::TypeRegistry::Of<Handle>();
  engine::Value h = engine::ReadValue(*handle, Json::parse(R"({"id":8})"), in);
  // A host type is read into an object reached through a pointer, whereas the Leaf above is held
  // as a plain value.
  ASSERT_NE(h.AsHost<Handle>(), nullptr);
  EXPECT_EQ(h.AsHost<Handle>()->id, 8);
  EXPECT_EQ(engine::WriteValue(*handle, h, out).dump(), R"({"id":8})");
  // JSON null gives a null value for a reference type, without a warning.
  EXPECT_TRUE(engine::ReadValue(*handle, Json(), in).IsNull());
  EXPECT_EQ(in.WarningCount(), 0);
}

}  // namespace

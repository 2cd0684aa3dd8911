/*
 * Checks the registry that maps type names and C++ types to TypeInfo records. The tests share one
 * set of registered types, built on first use by Types(), because the registry belongs to the
 * whole process and keeps what earlier tests put in. Records are compared by address, so a lookup
 * must return the very object that registration returned. Tests that need a name not yet
 * registered build one from a static run counter, which keeps them repeatable within one process.
 */
#include "platform/engine/base/type_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/objects/object.h"

namespace engine {
namespace {

struct Fixture {
  const TypeInfo* component;
  const TypeInfo* behaviour;
  const TypeInfo* plain;
  const TypeInfo* iface;
  const TypeInfo* colour;
};

const Fixture& Types() {
  // The static local registers the types exactly once, whichever test asks first.
  static const Fixture f = [] {
    Fixture x{};
    TypeDesc c;
    c.full_name = "TypeTests.Component";
    c.assembly = TypeRegistry::kEngineAssembly;
    c.base = &TypeRegistry::EngineObject();
    c.kind = TypeKind::Component;
    x.component = &TypeRegistry::Register(c);
    TypeDesc i;
    i.full_name = "TypeTests.IClickable";
    i.kind = TypeKind::Interface;
    x.iface = &TypeRegistry::Register(i);
    TypeDesc b;
    b.full_name = "TypeTests.Button";
    b.script_name = "TypeTests.ButtonScript";
    // The base and the interface are given as pointers to registered records, so Component and
    // IClickable have to be registered before Button.
    b.base = x.component;
    b.kind = TypeKind::Component;
    b.interfaces = {x.iface};
    x.behaviour = &TypeRegistry::Register(b);
    TypeDesc p;
    p.full_name = "TypeTests.Plain";
    p.base = &TypeRegistry::SystemObject();
    x.plain = &TypeRegistry::Register(p);
    TypeDesc e;
    e.full_name = "TypeTests.Outer.Colour";
    e.kind = TypeKind::Enum;
    // Green and Alias share the value 1 on purpose, to fix which name a value is turned back into.
    e.enum_entries = {{"Red", 0}, {"Green", 1}, {"Alias", 1}, {"Blue", 4}};
    x.colour = &TypeRegistry::Register(e);
    return x;
  }();
  return f;
}

TEST(TypeInfoTest, Names) {
  const auto& t = Types();
  EXPECT_EQ(t.behaviour->FullName(), "TypeTests.Button");
  EXPECT_EQ(t.behaviour->ScriptName(), "TypeTests.ButtonScript");
  // Button names no assembly in its description and so falls under Client; Component names the
  // engine's.
  EXPECT_EQ(t.behaviour->AssemblyQualifiedName(), "TypeTests.Button, Client");
  EXPECT_EQ(t.component->AssemblyQualifiedName(), "TypeTests.Component, TarnEngine");
  // Without a script name of its own, a type answers with its full name.
  EXPECT_EQ(t.plain->ScriptName(), "TypeTests.Plain");
  // The short name is what follows the last dot of "TypeTests.Outer.Colour".
  EXPECT_EQ(t.colour->Name(), "Colour");
  EXPECT_EQ(TypeRegistry::EngineObject().AssemblyQualifiedName(), "TarnEngine.Object, TarnEngine");
}

TEST(TypeInfoTest, Hierarchy) {
  const auto& t = Types();
  const TypeInfo* object = &TypeRegistry::EngineObject();
  EXPECT_TRUE(t.behaviour->IsSubclassOf(t.component));
  EXPECT_TRUE(t.behaviour->IsSubclassOf(object));
  EXPECT_FALSE(t.component->IsSubclassOf(t.component));  // strictly
  EXPECT_FALSE(t.component->IsSubclassOf(t.behaviour));
  EXPECT_FALSE(t.behaviour->IsSubclassOf(nullptr));
  EXPECT_TRUE(t.behaviour->IsAssignableTo(t.iface));
  EXPECT_TRUE(t.behaviour->IsAssignableTo(t.behaviour));
  EXPECT_FALSE(t.plain->IsAssignableTo(t.iface));

  // The engine's base object does not count as an engine object type itself; only types derived
  // from it do.
  struct Case {
    const TypeInfo* type;
    bool engine_object;
  } cases[] = {{object, false}, {t.component, true}, {t.behaviour, true}, {t.plain, false}, {t.colour, false},
               {&TypeRegistry::String(), false}};
  for (const auto& c : cases) EXPECT_EQ(c.type->IsEngineObjectType(), c.engine_object) << c.type->FullName();
}

TEST(TypeInfoTest, EnumerationEntries) {
  const auto* e = Types().colour;
  EXPECT_TRUE(e->IsEnum());
  EXPECT_TRUE(e->IsValueType());
  EXPECT_EQ(e->EnumNames(), (std::vector<std::string>{"Red", "Green", "Alias", "Blue"}));
  EXPECT_EQ(e->EnumValues(), (std::vector<int64_t>{0, 1, 1, 4}));
  EXPECT_EQ(e->EnumName(1), "Green");  // first name of a shared value
  // 3 lies between the entries 1 and 4 but has no name, so the answer is empty and not the nearest
  // entry.
  EXPECT_EQ(e->EnumName(3), std::nullopt);
  EXPECT_EQ(e->EnumValue("Blue"), 4);
  EXPECT_EQ(e->EnumValue("blue"), std::nullopt);
}

TEST(TypeInfoTest, FindByName) {
  const auto& t = Types();
  // A name may stand alone or carry an assembly, and what follows the assembly is ignored. A wrong
  // assembly makes the lookup fail even if the type exists, as with Component under Client.
  struct Case {
    const char* name;
    const TypeInfo* want;
  } cases[] = {
      {"TypeTests.Button", t.behaviour},
      {"TypeTests.Button, Client", t.behaviour},
      {"TypeTests.Button, Client, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", t.behaviour},
      {"TypeTests.Component", t.component},  // engine assembly, found by full name
      {"TypeTests.Component, TarnEngine", t.component},
      {"TypeTests.Component, Client", nullptr},
      {"System.Int32", &TypeRegistry::Int32()},
      {"System.Int32, mscorlib", &TypeRegistry::Int32()},
      {"TarnEngine.Object, TarnEngine", &TypeRegistry::EngineObject()},
      {"TypeTests.Missing", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeRegistry::Find(c.name), c.want) << c.name;
}

TEST(TypeInfoTest, MissesAreCachedUntilTheNextRegistration) {
  // The registry is process-wide: a fresh name per run keeps the test repeatable.
  static int run = 0;
  const std::string name = "TypeTests.Later" + std::to_string(run++);
  const uint64_t before = TypeRegistry::SearchCount();
  EXPECT_EQ(TypeRegistry::Find(name), nullptr);
  EXPECT_EQ(TypeRegistry::Find(name), nullptr);
  // Two misses on the same name cost one search, as the second is answered from the cache. The
  // registration below has to end that cached miss, or the name would stay unfound.
  EXPECT_EQ(TypeRegistry::SearchCount(), before + 1);
  TypeDesc d;
  d.full_name = name;
  const TypeInfo& later = TypeRegistry::Register(d);
  EXPECT_EQ(TypeRegistry::Find(name), &later);
  // Registering the same name again gives the first registration.
  EXPECT_EQ(&TypeRegistry::Register(d), &later);
}

TEST(TypeInfoTest, LookupsFromOtherThreadsWhileTypesRegister) {
  static int run = 0;
  const std::string prefix = "TypeTests.Threaded" + std::to_string(run++) + ".T";
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    // r is captured by value because the loop goes on changing it while the reader runs.
    readers.emplace_back([&, r] {
      while (!stop.load()) {
        EXPECT_EQ(TypeRegistry::Find("System.Int32"), &TypeRegistry::Int32());
        TypeRegistry::Find(prefix + std::to_string(r));  // a miss now, a hit later
        TypeRegistry::FindByScriptName("TypeTests.ButtonScript");
        (void)TypeRegistry::AllTypes().size();
      }
    });
  }
  for (int i = 0; i < 50; ++i) {
    TypeDesc d;
    d.full_name = prefix + std::to_string(i);
    TypeRegistry::Register(d);
  }
  // The readers are stopped only after the 50 registrations, so lookups and registrations overlap.
  // The check after the join shows that misses cached on the way do not hide T0 to T2.
  stop = true;
  for (auto& t : readers) t.join();
  for (int r = 0; r < 3; ++r) EXPECT_NE(TypeRegistry::Find(prefix + std::to_string(r)), nullptr);
}

TEST(TypeInfoTest, CppTypesAndEngineObject) {
  struct Marker {};
  TypeDesc d;
  d.full_name = "TypeTests.Marker";
  d.kind = TypeKind::ValueType;
  // The template argument ties the C++ type to the record, which is what lets Of<Marker>() find it
  // without a name.
  const TypeInfo& m = TypeRegistry::Register<Marker>(d);
  EXPECT_EQ(TypeRegistry::Of<Marker>(), &m);
  EXPECT_EQ(TypeRegistry::Of<Object>(), &TypeRegistry::EngineObject());
  EXPECT_EQ(TypeRegistry::Of<int32_t>(), &TypeRegistry::Int32());

  // This subclass is never registered, so its objects report the type of their base.
  struct Plain : Object {};
  Plain p;
  EXPECT_EQ(p.GetTypeInfo(), &TypeRegistry::EngineObject());
}

}  // namespace
}  // namespace engine

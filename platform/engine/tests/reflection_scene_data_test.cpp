// Object trees as data, object templates, Instantiate and data assets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/reflection/asset_references.h"
#include "platform/engine/reflection/data_asset.h"
#include "platform/engine/reflection/object_template.h"
#include "platform/engine/reflection/scene_data.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::Json;
using engine::LogType;
using engine::Ref;
using engine::SceneData;
using engine::SceneObject;

// Exercises scene trees as JSON: writing a live tree, reading it back, refusing malformed input,
// and copying trees through Instantiate and object templates, plus loading data assets from
// resource files. The Holder components push a line into one shared log from their load, Awake and
// OnEnable hooks, and tests compare that log to check order. The fixture registers the test types,
// empties the log before each test, and can build one standard tree with references between its
// objects. MakeTree empties the log again, so building the tree leaves no entries behind.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class Config : public engine::DataAsset {
 public:
  int level = 0;
  // Lets an asset point at another asset or at itself, which the loop tests use to build cycles.
  Ref<Config> next;
};

// Carries one reference field per kind of target: a scene object, a transform, another component,
// a plain Object and a data asset. The plain Object field accepts both scene objects and assets,
// and the tests put each into it.
class Holder : public engine::Behaviour, public engine::SerializationCallbacks {
 public:
  int value = 0;
  Ref<SceneObject> other;
  Ref<engine::Transform> otherTransform;
  Ref<Holder> peer;
  Ref<engine::Object> outside;
  Ref<Config> config;

  void OnAfterLoad() override { Log().push_back(Name() + ".load"); }
  void Awake() override {
    // The entry records value and the peer's name at the moment of waking, so a log line shows
    // whether fields and references were already filled in. A null peer is written as "-".
    Log().push_back(Name() + ".Awake value=" + std::to_string(value) + " peer=" + (peer ? peer->Name() : "-"));
  }
  void OnEnable() override { Log().push_back(Name() + ".OnEnable"); }
};

// A component whose data is refused after loading.
class Fussy : public engine::Behaviour, public engine::SerializationCallbacks {
 public:
  // Throws once the component already exists, so a reader has to take down a partly built tree and
  // not just reject the text.
  void OnAfterLoad() override { throw engine::FormatError("refused"); }
};

// A registered type that is not a component.
struct NotAComponent {
  int a = 0;
};

void Register() {
  // The static initializer runs the lambda a single time per process. SetUp calls Register before
  // each test, and without this guard the same type names would be registered again.
  static bool done = [] {
    engine::TypeBuilder<Config>("SceneTest.Config")
        .Base<engine::DataAsset>()
        .Serialized("level", &Config::level)
        .Serialized("next", &Config::next)
        .Done();
    engine::TypeBuilder<Holder>("SceneTest.Holder")
        .Base<engine::Behaviour>()
        .Serialized("value", &Holder::value)
        .Serialized("other", &Holder::other)
        .Serialized("otherTransform", &Holder::otherTransform)
        .Serialized("peer", &Holder::peer)
        .Serialized("outside", &Holder::outside)
        .Serialized("config", &Holder::config)
        .Done();
    // Fussy has no stored fields; it is registered only so that "$type" can name it and its hook
    // gets a chance to throw.
    engine::TypeBuilder<Fussy>("SceneTest.Fussy").Base<engine::Behaviour>().Done();
    engine::TypeBuilder<NotAComponent>("SceneTest.NotAComponent").Serialized("a", &NotAComponent::a).Done();
    return true;
  }();
  (void)done;
}

class SceneDataTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Register();
    // The log is a function-local static that outlives the fixture, so entries of an earlier test
    // would otherwise show up here.
    Log().clear();
  }

 public:
  // Root (Holder "r") with children A (Holder), B, B; A's holder points at the second B and at r's holder.
  SceneObject* MakeTree() {
    root = SceneObject::Create("Root");
    auto* a = SceneObject::Create("A", root);
    SceneObject::Create("B", root);
    // Shares its name with the sibling before it, so a path by name alone would be ambiguous. This
    // one must be written as "B[1]", counting from zero among siblings of that name.
    b2 = SceneObject::Create("B", root);
    SceneObject::Create("Leaf", b2);
    // The transform is component 0 of an object, so this holder is component 1. The expected
    // "$component" numbers rely on that.
    rootHolder = root->AddComponent<Holder>();
    rootHolder->value = 1;
    aHolder = a->AddComponent<Holder>();
    aHolder->value = 2;
    aHolder->other = Ref<SceneObject>(b2);
    aHolder->otherTransform = Ref<engine::Transform>(b2->GetTransform());
    aHolder->peer = Ref<Holder>(rootHolder);
    // The two holders now point at each other. Whichever is read first refers to a component whose
    // own data has not been applied yet.
    rootHolder->peer = Ref<Holder>(aHolder);
    root->GetTransform()->SetLocalPosition({5, 0, 0});
    a->SetLayer(3);
    Log().clear();
    return root;
  }
  // These raw pointers are set by MakeTree and dangle once the tree is destroyed. Tests that
  // destroy root use only the data, template or copies afterwards.
  SceneObject* root = nullptr;
  SceneObject* b2 = nullptr;
  Holder* rootHolder = nullptr;
  Holder* aHolder = nullptr;
};

TEST_F(SceneDataTest, WritesTheTreeWithComponentsAndReferences) {
  MakeTree();
  Json data = SceneData::Write(*root);
  EXPECT_EQ(data["name"], "Root");
  EXPECT_EQ(data["active"], true);
  EXPECT_EQ(data["components"][0]["$type"], "TarnEngine.Transform");
  // Comparing dumped text pins the key order and the number form as well as the values: a float 5
  // is stored as 5.0.
  EXPECT_EQ(data["components"][0]["localPosition"].dump(), R"({"x":5.0,"y":0.0,"z":0.0})");
  EXPECT_EQ(data["components"][1]["$type"], "SceneTest.Holder");
  EXPECT_EQ(data["components"][1]["enabled"], true);
  const Json& a = data["children"][0];
  EXPECT_EQ(a["layer"], 3);
  EXPECT_EQ(a["components"][1]["other"].dump(), R"({"$ref":"B[1]"})");
  // A component reference is the path of its object plus the component's index there; 0 is the
  // transform of the second B.
  EXPECT_EQ(a["components"][1]["otherTransform"].dump(), R"({"$ref":"B[1]","$component":0})");
  EXPECT_EQ(a["components"][1]["peer"].dump(), R"({"$ref":"","$component":1})");
  // Children keep their order: A is 0, the first B is 1, the second B is 2, and Leaf hangs under
  // the last.
  EXPECT_EQ(data["children"][2]["children"][0]["name"], "Leaf");
  EXPECT_EQ(SceneData::PathOf(*root, *b2->GetTransform()->GetChild(0)->GetSceneObject()), "B[1]/Leaf");
  EXPECT_EQ(SceneData::FindByPath(*root, "B[1]/Leaf"), b2->GetTransform()->GetChild(0)->GetSceneObject());
}

TEST_F(SceneDataTest, ReadingBuildsEverythingBeforeAwake) {
  MakeTree();
  Json data = SceneData::Write(*root);
  // The source tree is gone before reading, so no reference in the copy can be satisfied by an
  // original object.
  engine::DestroyImmediate(root);
  Log().clear();

  SceneObject* copy = SceneData::Read(data);
  ASSERT_NE(copy, nullptr);
  // Fields and references are in place before the first Awake; parents wake before children.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Root.load", "A.load", "Root.Awake value=1 peer=A", "Root.OnEnable",
                                              "A.Awake value=2 peer=Root", "A.OnEnable"}));
  auto* a = copy->GetTransform()->GetChild(0)->GetSceneObject();
  auto* h = a->GetComponent<Holder>();
  // Child 2 is the second B. Comparing pointers with it proves that the index in "B[1]" was
  // honoured, since the first B has the same name.
  auto* second_b = copy->GetTransform()->GetChild(2)->GetSceneObject();
  EXPECT_EQ(h->other.Get(), second_b);
  EXPECT_EQ(h->otherTransform.Get(), second_b->GetTransform());
  EXPECT_EQ(h->peer.Get(), copy->GetComponent<Holder>());
  EXPECT_EQ(a->Layer(), 3);
  EXPECT_EQ(copy->GetTransform()->LocalPosition(), engine::Vector3(5, 0, 0));
  // Writing the copy must give the very same JSON, which covers every stored field without a check
  // for each.
  EXPECT_EQ(SceneData::Write(*copy), data);
}

TEST_F(SceneDataTest, DataThatNamesNothingRegisteredIsSkipped) {
  // Five component entries, of which two survive. The RectTransform entry supplies the object's
  // transform, so the later Transform entry is a second one and is refused with a warning.
  const Json data = Json::parse(R"({"name":"R","components":[
      {"$type":"TarnEngine.RectTransform","anchoredPosition":{"x":3,"y":4,"z":0},"sizeDelta":{"x":10,"y":20}},
      {"$type":"Nowhere.Launcher","command":"rm -rf /"},
      {"$type":"SceneTest.NotAComponent","a":1},
      {"$type":"TarnEngine.Transform"},
      {"$type":"SceneTest.Holder","value":4,"enabled":false,"other":{"$ref":"Missing"}}],
      "children":[{"name":"C","active":false,"components":[{"$type":"SceneTest.Holder","value":5}]}]})");
  SceneObject* r = SceneData::Read(data);
  ASSERT_NE(r->GetRectTransform(), nullptr);
  EXPECT_EQ(r->GetRectTransform()->AnchoredPosition(), engine::Vector2(3, 4));
  EXPECT_EQ(r->GetRectTransform()->SizeDelta(), engine::Vector2(10, 20));
  // The RectTransform and the Holder. The unregistered type, the non-component and the extra
  // transform add nothing, yet the entries after them are still read.
  EXPECT_EQ(r->ComponentCount(), 2);
  auto* h = r->GetComponent<Holder>();
  EXPECT_EQ(h->value, 4);
  EXPECT_FALSE(h->Enabled());
  // Awake runs for a disabled behaviour; OnEnable does not; the inactive child sleeps.
  EXPECT_EQ(Log(), (std::vector<std::string>{"R.load", "C.load", "R.Awake value=4 peer=-"}));
  ExpectLog(LogType::Warning, "\"Nowhere.Launcher\" is not registered");
  ExpectLog(LogType::Warning, "SceneTest.NotAComponent is not a component type");
  ExpectLog(LogType::Warning, "an object has one transform");
  ExpectLog(LogType::Warning, "\"Missing\" does not resolve");
}

TEST_F(SceneDataTest, BadReferencesReadAsNullWithAWarning) {
  // Each text is placed in both the peer and the config field, so it has to fail as a component
  // reference and as an asset reference alike.
  const char* refs[] = {
      R"(5)",
      R"({"$ref":5})",
      R"({"$ref":"","$component":-1})",
      R"({"$ref":"","$component":"x"})",
      R"({"$ref":"","$component":99})",
      R"({"$ref":"No/Such/Path"})",
      R"({"$asset":""})",
      R"({"$asset":"../../../../etc/passwd"})",
      R"({"$asset":7})",
      R"({"$guid":3})",
      R"({"$external":0})",
      R"({"$what":"x"})",
  };
  for (const char* ref : refs) {
    // Warnings of the previous text would otherwise satisfy the count below.
    ClearLogs();
    const Json data = Json::parse(std::string(R"({"name":"H","components":[{"$type":"SceneTest.Holder","peer":)") +
                                  ref + R"(,"config":)" + ref + R"(,"value":1}]})");
    SceneObject* o = SceneData::Read(data);
    auto* h = o->GetComponent<Holder>();
    ASSERT_NE(h, nullptr) << ref;
    EXPECT_FALSE(h->peer) << ref;
    EXPECT_FALSE(h->config) << ref;
    // The value field comes after both bad references in the data, so reading it shows that a bad
    // reference does not stop the rest of the component.
    EXPECT_EQ(h->value, 1) << ref;
    EXPECT_GE(CountLogs(LogType::Warning, "field '"), 1) << ref;
    engine::DestroyImmediate(o);
  }
  // A reference of the wrong type: the object at the path is no Holder.
  SceneObject* o = SceneData::Read(Json::parse(
      R"({"name":"H","components":[{"$type":"SceneTest.Holder","config":{"$ref":""}}]})"));
  // The reference does resolve, to the scene object itself, but the field wants a Config, so it
  // stays null with a warning about the type.
  EXPECT_FALSE(o->GetComponent<Holder>()->config);
  ExpectLog(LogType::Warning, "not a SceneTest.Config");
}

TEST_F(SceneDataTest, MalformedTreesLeaveNothingBehind) {
  std::string deep;  // nested deeper than any real tree
  // Wraps an innermost empty object in 1200 parents, giving 1201 nested scene objects in
  // well-formed JSON.
  for (int i = 0; i < 1200; ++i) deep += R"({"name":"R","children":[)";
  deep += "{}";
  for (int i = 0; i < 1200; ++i) deep += "]}";
  const std::string bad[] = {
      R"([1,2])",
      R"({"name":"R","children":{"name":"C"}})",
      R"({"name":"R","children":[{"name":"C"}, 7]})",
      R"({"name":"R","children":[{"name":"C","children":[{"name":"D"}, "x"]}]})",
      R"({"name":"R","children":[{"name":"C","components":[{"$type":"SceneTest.Fussy"}]}]})",
      deep,
  };
  // An object has one transform, so this number tells how many scene objects exist. It must be the
  // same after each failed read, even where valid nodes precede the bad one.
  const size_t before = engine::FindObjectsOfType<engine::Transform>(true).size();
  for (const auto& text : bad) {
    // The caller's resolver is its own again afterwards, whatever failed.
    engine::ReadContext ctx;
    int asked = 0;
    ctx.tree = [&asked](std::string_view, std::optional<int>, const engine::TypeInfo*) -> engine::Object* {
      ++asked;
      return nullptr;
    };
    // The failure text is cut to 80 characters because the deep case is tens of thousands of
    // characters long.
    EXPECT_THROW(SceneData::Read(Json::parse(text), nullptr, ctx), engine::FormatError) << text.substr(0, 80);
    EXPECT_EQ(engine::FindObjectsOfType<engine::Transform>(true).size(), before) << text.substr(0, 80);
    ASSERT_TRUE(ctx.tree);
    ctx.tree("", std::nullopt, nullptr);
    // Exactly one call, the one just made. That shows both that the resolver was put back after
    // the exception and that the failed read never called it.
    EXPECT_EQ(asked, 1);
  }
}

TEST_F(SceneDataTest, DeeplyNestedDataIsRefusedInBoundedSpace) {
  // Ten thousand brackets each way: valid JSON that would strain code recursing once per level.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  const Json node = Json::parse(deep);
  const std::string described = engine::serial::Describe(node);
  // The text is 20000 characters long, but its description is cut to at most 60, so a message
  // quoting bad data stays short.
  EXPECT_LE(described.size(), 60u);
  EXPECT_EQ(described.substr(0, 4), "[[[[");
  EXPECT_THROW(engine::serial::ParseJson(deep), engine::FormatError);
  // Broken syntax is reported through a discarded value, while excessive depth throws. Callers of
  // ParseJson have to handle both.
  EXPECT_TRUE(engine::serial::ParseJson("{ nope").is_discarded());

  // Puts the depth inside a field's value; the children text below puts it into the object tree
  // instead. Both ways must be refused.
  const std::string field = R"({"name":"R","components":[{"$type":"SceneTest.Holder","value":)" + deep + "}]}";
  std::string children;
  for (int i = 0; i < 3000; ++i) children += R"({"children":[)";
  children += "{}";
  for (int i = 0; i < 3000; ++i) children += "]}";
  const std::string* texts[] = {&field, &children};
  for (const std::string* text : texts) {
    EXPECT_THROW(SceneData::Read(Json::parse(*text)), engine::FormatError);
  }
  WriteFile(ResourcePath("deep/asset.json"), R"({"$type":"SceneTest.Config","level":)" + deep + "}");
  // The same limit holds for an asset read from a file and, below, for one built from JSON already
  // in memory.
  EXPECT_THROW(engine::DataAsset::Load("deep/asset"), engine::FormatError);
  EXPECT_THROW(engine::DataAsset::FromJson(Json::parse(R"({"$type":"SceneTest.Config","level":)" + deep + "}")),
               engine::FormatError);
}

TEST_F(SceneDataTest, InstantiateCopiesALiveObjectDeeply) {
  MakeTree();
  auto* outside = SceneObject::Create("Outside");
  aHolder->outside = Ref<engine::Object>(outside);
  root->GetTransform()->SetLocalPosition({1, 2, 3});
  SceneObject* parent = SceneObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({10, 0, 0});
  Log().clear();

  SceneObject* copy = engine::Instantiate(*root);
  EXPECT_EQ(copy->Name(), "Root(Clone)");
  // Six entries are load, Awake and OnEnable for each of the two holders.
  EXPECT_EQ(Log().size(), 6u);  // Awake and OnEnable of both holders ran inside the call
  auto* copyA = copy->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<Holder>();
  EXPECT_NE(copyA, aHolder);
  EXPECT_EQ(copyA->peer.Get(), copy->GetComponent<Holder>());  // inside the tree: the copy's
  EXPECT_EQ(copyA->outside.Get(), outside);                    // outside the tree: the same object
  EXPECT_EQ(copy->GetTransform()->Position(), engine::Vector3(1, 2, 3));

  SceneObject* under = engine::Instantiate(*root, parent);
  // With a parent and no third argument the local position is carried over, so the world position
  // becomes 10 + 1 = 11 on x.
  EXPECT_EQ(under->GetTransform()->LocalPosition(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(under->GetTransform()->Position(), engine::Vector3(11, 2, 3));
  SceneObject* kept = engine::Instantiate(*root, parent, true);
  // Passing true keeps the world position instead, so x stays 1 although the parent sits at 10.
  EXPECT_EQ(kept->GetTransform()->Position(), engine::Vector3(1, 2, 3));

  // Instantiating a component copies the whole object it sits on and returns the matching
  // component of the copy.
  Holder* h = engine::Instantiate(*aHolder);
  EXPECT_EQ(h->GetSceneObject()->Name(), "A(Clone)");
  EXPECT_EQ(h->value, 2);
  EXPECT_EQ(h->peer.Get(), rootHolder);  // its own object was copied, the root was not

  root->SetActive(false);
  SceneObject* sleeping = engine::Instantiate(*root);
  // The copy takes over the object's own inactive flag and is not switched on by being
  // instantiated.
  EXPECT_FALSE(sleeping->ActiveSelf());
}

TEST_F(SceneDataTest, TemplatesInstantiateIndependentCopies) {
  MakeTree();
  engine::ObjectTemplate* tmpl = engine::ObjectTemplate::FromLive(*root);
  // The template has to hold its own data: both copies below are made after the live tree is gone.
  engine::DestroyImmediate(root);
  Log().clear();
  SceneObject* one = engine::Instantiate(*tmpl);
  SceneObject* two = engine::Instantiate(*tmpl);
  EXPECT_EQ(one->Name(), "Root(Clone)");
  EXPECT_NE(one->GetComponent<Holder>(), two->GetComponent<Holder>());
  EXPECT_EQ(two->GetComponent<Holder>()->peer->GetSceneObject()->Name(), "A");
  // The peer of the second copy sits under the second copy, so references were resolved inside
  // each new tree and not shared with the first.
  EXPECT_EQ(two->GetComponent<Holder>()->peer->GetSceneObject()->GetTransform()->Parent(), two->GetTransform());

  WriteFile(ResourcePath("ui/panel.json"),
            R"({"name":"Panel","components":[{"$type":"SceneTest.Holder","value":9}]})");
  Ref<engine::ObjectTemplate> loaded = engine::ObjectTemplate::Load("ui/panel");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.Get(), engine::ObjectTemplate::Load("ui/panel").Get());  // cached by path
  SceneObject* panel = engine::Instantiate(*loaded);
  EXPECT_EQ(panel->GetComponent<Holder>()->value, 9);
  // A missing file gives an empty reference, not an exception.
  EXPECT_FALSE(engine::ObjectTemplate::Load("ui/missing"));
}

TEST_F(SceneDataTest, DataAssetsReferringToEachOtherLoad) {
  WriteFile(ResourcePath("loop/self.json"), R"({"$type":"SceneTest.Config","level":1,"next":{"$asset":"loop/self"}})");
  WriteFile(ResourcePath("loop/a.json"), R"({"$type":"SceneTest.Config","level":2,"next":{"$asset":"loop/b"}})");
  WriteFile(ResourcePath("loop/b.json"), R"({"$type":"SceneTest.Config","level":3,"next":{"$asset":"loop/a"}})");
  Ref<engine::DataAsset> self = engine::DataAsset::Load("loop/self");
  ASSERT_TRUE(self);
  // The asset's own field leads back to the same object. That needs the asset to be findable by
  // path while its fields are still being read; otherwise the load would recurse or yield a second
  // object.
  EXPECT_EQ(static_cast<Config*>(self.Get())->next.Get(), self.Get());
  auto* a = static_cast<Config*>(engine::DataAsset::Load("loop/a").Get());
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->next);
  EXPECT_EQ(a->next->level, 3);
  // Following a (level 2) to b (level 3) and on again returns to the very same a.
  EXPECT_EQ(a->next->next.Get(), a);
}

TEST_F(SceneDataTest, DataAssetsByPathAndGuid) {
  WriteFile(ResourcePath("cfg/main.json"), R"({"$type":"SceneTest.Config","level":3,"next":{"$asset":"cfg/other"}})");
  WriteFile(ResourcePath("cfg/other.json"), R"({"$type":"SceneTest.Config","level":4})");
  WriteFile(ResourcePath("cfg/evil.json"), R"({"$type":"SceneTest.Holder","value":1})");
  const Json data = Json::parse(R"({"name":"H","components":[
      {"$type":"SceneTest.Holder","config":{"$asset":"cfg/main"},"outside":{"$guid":"0123abcd"}}]})");

  SceneObject* o = SceneData::Read(data);
  auto* h = o->GetComponent<Holder>();
  ASSERT_TRUE(h->config);
  EXPECT_EQ(h->config->level, 3);
  // The name is the last part of the asset path, without the folder.
  EXPECT_EQ(h->config->Name(), "main");
  ASSERT_TRUE(h->config->next);
  EXPECT_EQ(h->config->next->level, 4);
  EXPECT_FALSE(h->outside);  // no GUID loader yet
  ExpectLog(LogType::Warning, "GUID 0123abcd is not found");
  // Written back under the same path.
  EXPECT_EQ(SceneData::Write(*o)["components"][1]["config"].dump(), R"({"$asset":"cfg/main"})");
  // Loading by path again returns the object the field already holds, so assets are shared per
  // path.
  EXPECT_EQ(engine::DataAsset::Load("cfg/main").Get(), h->config.Get());
  // Holder is registered, but as a component, so the load gives an empty reference.
  EXPECT_FALSE(engine::DataAsset::Load("cfg/evil"));  // "$type" must name a data asset type

  // Answers for one GUID only and gives an empty reference for any other. The data read above with
  // a null result is read again below and now resolves.
  engine::AssetReferences::SetGuidLoader([&](const std::string& guid, const engine::TypeInfo*) {
    return guid == "0123abcd" ? Ref<engine::Object>(h->config.Get()) : Ref<engine::Object>();
  });
  SceneObject* o2 = SceneData::Read(data);
  EXPECT_EQ(o2->GetComponent<Holder>()->outside.Get(), h->config.Get());

  engine::DataAsset* copy = engine::Instantiate(*h->config);
  auto* c = dynamic_cast<Config*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name(), "main(Clone)");
  EXPECT_EQ(c->level, 3);
  // The copy is shallow: it refers to the same next asset as the original and does not clone it.
  EXPECT_EQ(c->next.Get(), h->config->next.Get());
  EXPECT_EQ(copy->ToJson()["$type"], "SceneTest.Config");

  Config* made = engine::DataAsset::Create<Config>();
  ASSERT_NE(made, nullptr);
  Ref<Config> ref(made);
  engine::DestroyImmediate(made);
  // A Ref notices that its target was destroyed and tests false, where the raw pointer would
  // dangle.
  EXPECT_FALSE(ref);
}

}  // namespace

/*
 * Attaches LocalizeUIText and LocalizeUIGlyph to UI objects and checks which text component they
 * write, when they write it and which key they remember. The fixture loads two modules that share
 * the key "wave", so the tests can tell a lookup by load order from one bound to a module. Make
 * builds an object with one text component and one localising component, and the first Tick starts
 * it.
 */
#include "l10n/localize_ui_text.h"

#include <gtest/gtest.h>

#include <string>

#include "l10n/localize.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using ULocalization::Localize;

using PlainText = engine::Text;
using RichText = engine::RichText;

class LocalizeUITextTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    WriteFile(ResourcePath("en/m.csv"), "language,en\nwave,Wave {0}\ntitle,Lanterns\n");
    WriteFile(ResourcePath("en/other.csv"), "language,en\nwave,Other {0}\nonly_other,O\n");
    // "other" is loaded before "m", so a lookup of "wave" without a module name finds "Other {0}",
    // while "title" exists in "m" alone.
    Localize::Load("other", "csv", "en", {});
    Localize::Load("m", "csv", "en", {});
  }
  // The key is assigned before the first Tick because the component reads it when it starts.
  // Passing false for start lets a test act before that. The text "before" is a marker: if it is
  // still there, the component wrote nothing.
  template <class Text, class Comp>
  std::pair<Text*, Comp*> Make(const std::string& key, bool start = true) {
    auto* o = engine::SceneObject::CreateUI("label");
    auto* text = o->AddComponent<Text>();
    text->set_text("before");
    auto* comp = o->AddComponent<Comp>();
    comp->_key = key;
    if (start) Tick();
    return {text, comp};
  }
};

TEST_F(LocalizeUITextTest, StartShowsTheKey) {
  auto [plain, comp] = Make<PlainText, LocalizeUIText>("title");
  EXPECT_EQ(plain->text(), "Lanterns");
  EXPECT_EQ(comp->text(), "Lanterns");
  auto [rich, glyph] = Make<RichText, LocalizeUIGlyph>("title");
  EXPECT_EQ(rich->text(), "Lanterns");
}

TEST_F(LocalizeUITextTest, MissingKeyLeavesTheText) {
  auto [plain, comp] = Make<PlainText, LocalizeUIText>("title");
  // A miss in this form returns an empty string but keeps both the shown text and the remembered
  // key.
  EXPECT_EQ(comp->Set("nope"), "");
  EXPECT_EQ(plain->text(), "Lanterns");
  EXPECT_EQ(comp->key(), "title");
  ExpectLog(engine::LogType::Warning, "value not found,key:nope");
  // debugOn returns a reference to the shared flag. Switching it off silences the warning for a
  // missing key.
  LocalizeUIText::debugOn() = false;
  ClearLogs();
  comp->set_key("nope");
  ExpectNoLog(engine::LogType::Warning);
  EXPECT_EQ(comp->key(), "title");  // the setter does not remember a miss
}

TEST_F(LocalizeUITextTest, ModuleBoundForms) {
  auto [plain, comp] = Make<PlainText, LocalizeUIText>("title");
  // The lookup stays inside "m", although "other" has the key. Unlike the form without a module, a
  // miss here clears the text.
  EXPECT_EQ(comp->Set("m", "only_other"), "");
  EXPECT_EQ(plain->text(), "");
  EXPECT_EQ(comp->key(), "only_other");  // remembered even on a miss
  const engine::Value three[] = {engine::Value(int32_t{3})};
  EXPECT_EQ(comp->SetFormat("m", "wave", three), "Wave 3");
  EXPECT_EQ(plain->text(), "Wave 3");
  EXPECT_EQ(comp->key(), "wave");
}

TEST_F(LocalizeUITextTest, RichTextWinsOverPlain) {
  auto* o = engine::SceneObject::CreateUI("both");
  auto* plain = o->AddComponent<PlainText>();
  plain->set_text("plain");
  auto* rich = o->AddComponent<RichText>();
  auto* comp = o->AddComponent<LocalizeUIText>();
  comp->_key = "title";
  Tick();
  EXPECT_EQ(rich->text(), "Lanterns");
  EXPECT_EQ(plain->text(), "plain");
}

TEST_F(LocalizeUITextTest, ParamsBeforeStartAreKept) {
  const engine::Value seven[] = {engine::Value(int32_t{7})};
  auto [plain, text] = Make<PlainText, LocalizeUIText>("wave", false);
  text->SetParams(seven);
  auto [rich, glyph] = Make<RichText, LocalizeUIGlyph>("wave", false);
  glyph->SetParams(seven);
  // SetParams initialises the component itself when it is called before the start, so the
  // parameters are in place for the first display.
  EXPECT_TRUE(glyph->_hasInit);
  Tick();
  EXPECT_EQ(plain->text(), "Other 7");  // the first module in load order has the key
  EXPECT_EQ(rich->text(), "Other 7");

  // Formatting fails here, so the text already shown is kept and the error is logged with the key.
  glyph->SetParams({});  // {0} without arguments
  EXPECT_EQ(rich->text(), "Other 7");
  ExpectLog(engine::LogType::Exception, "FormatException");
  ExpectLog(engine::LogType::Error, "wave");
}

TEST_F(LocalizeUITextTest, GlyphIgnoresPlainText) {
  auto [plain, glyph] = Make<PlainText, LocalizeUIGlyph>("title");
  EXPECT_EQ(plain->text(), "before");
  // The glyph component looks for rich text alone, so it has nothing to read here. ResetText still
  // returns the localised value without a target to write to.
  EXPECT_EQ(glyph->text(), "");
  EXPECT_EQ(glyph->ResetText(), "Lanterns");
}

}  // namespace

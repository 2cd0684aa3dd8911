/*
 * Checks the text decoders at two levels: CSVDecoder, which splits content into records and
 * fields, and the DecoderImpl functions, which turn CSV or JSON content into a table with a
 * language and ordered keys. Inputs are inline strings, so no engine set-up or resource is needed.
 * Refused content is expected to throw, and where the message matters it is compared in full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n/csv_decoder.h"
#include "l10n/decoder_impl.h"
#include "platform/engine/base/errors.h"

namespace ULocalization {
namespace {

using Fields = std::vector<std::string>;

// The cases fix the splitting rules: blank lines give no record, a trailing comma gives an empty
// last field, and spaces are kept. Inside quotes, commas and line breaks are text and a doubled
// quote stands for one; quotes in the middle of a field are dropped, so a"b"c reads as abc.
TEST(CSVDecoderTest, RecordsAndFields) {
  struct Case {
    const char* content;
    std::vector<Fields> records;
  } cases[] = {
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a,\"x, \"\"y\"\"\"\r\n\r\n\nb,c\r\n", {{"a", "x, \"y\""}, {"b", "c"}}},
      {"k,\"line one\nline two\"\nz,1", {{"k", "line one\nline two"}, {"z", "1"}}},
      {"a,b,\n,x", {{"a", "b", ""}, {"", "x"}}},
      {" k , v ", {{" k ", " v "}}},
      {"a\"b\"c,d", {{"abc", "d"}}},
      {"", {}},
      // An unbalanced quote carries into the splitting of the rest.
      {"a,\"b\nc,d\ne,f", {{"a", "b\nc,d\ne,f"}}},
  };
  for (const auto& c : cases) {
    CSVDecoder decoder{std::string(c.content)};
    EXPECT_EQ(decoder.Decode(), c.records) << c.content;
    // Decode has used up the content, so nothing is left to read. Progress must be exactly 1 even
    // for empty content, where a plain position / length would divide by zero.
    EXPECT_FALSE(decoder.ReadLine().has_value());
    EXPECT_EQ(decoder.progress(), 1.0f) << c.content;
  }
}

TEST(CSVDecoderTest, ReadLineNoAllocReusesTheList) {
  CSVDecoder decoder{std::string("language,en\nkey_one,a long value that needs the heap\nkey_two,x")};
  Fields words;
  ASSERT_TRUE(decoder.ReadLineNoAlloc(words));
  EXPECT_EQ(words, (Fields{"language", "en"}));
  // The first record is 11 characters plus its line break, so 12 of the 62 characters are
  // consumed.
  EXPECT_NEAR(decoder.progress(), 12.0f / 62.0f, 1e-6);
  ASSERT_TRUE(decoder.ReadLineNoAlloc(words));
  // The 32-character value is meant to outgrow a string's inline buffer. Assigning the shorter "x"
  // to the same string keeps that heap block, so an unchanged address shows that the list's
  // strings were not rebuilt.
  const char* storage = words[1].data();
  ASSERT_TRUE(decoder.ReadLineNoAlloc(words));
  EXPECT_EQ(words, (Fields{"key_two", "x"}));
  EXPECT_EQ(words[1].data(), storage);  // the same string, reused
  EXPECT_FALSE(decoder.ReadLineNoAlloc(words));
  EXPECT_EQ(words, (Fields{"key_two", "x"}));  // left as it was
  EXPECT_EQ(decoder.ReadLine(), std::nullopt);
}

// The first record holds name and value pairs, and the rest are key and value. Keys are trimmed ("
// hello " is found as "hello"), while quoted values keep their spaces. A blank line is skipped,
// but a record with an empty key ends the table.
TEST(CSVDecodeTest, Tables) {
  auto c = DecoderImpl::CSVDecode("language,en,version,3\n  hello ,\" Hi, \"\"you\"\"\"\n\nbye,Bye\n,stop\nlater,x");
  EXPECT_EQ(c->language, "en");
  EXPECT_EQ(c->GetAllKeys(), (std::vector<std::string>{"hello", "bye"}));
  EXPECT_EQ(*(*c)["hello"], " Hi, \"you\"");
  EXPECT_TRUE(c->ContainsKey("bye"));
  EXPECT_FALSE(c->ContainsKey("version"));
  EXPECT_FALSE(c->ContainsKey("later"));  // the empty key ended the table
  EXPECT_EQ((*c)["missing"], nullptr);
  EXPECT_EQ(c->moduleName, "");

  // The language pair may stand anywhere in the header, and a pair with an empty name is no error.
  // The line break inside quotes stays CR LF.
  auto spread = DecoderImpl::CSVDecode("version,3,language,fr,,ignored\r\nk,\"two\r\nlines\"");
  EXPECT_EQ(spread->language, "fr");
  EXPECT_EQ(*(*spread)["k"], "two\r\nlines");
}

// Messages are matched letter for letter, so rewording one in the decoder fails here. " k "
// clashes with "k" because keys are trimmed before the duplicate check, whereas " language" in the
// header is not recognised.
TEST(CSVDecodeTest, Errors) {
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"version,3\nk,v", "language mush be set in localize files!"},
      {"", "language mush be set in localize files!"},
      {" language,en\nk,v", "language mush be set in localize files!"},  // header names are kept as written
      {"language,en,language,fr", "duplicate key:language"},
      {"language,en\nk,v\n k ,w", "duplicate key:k"},
      {"language,en\nk,v\nlonely", "No Value found for key = lonely"},
  };
  for (const auto& c : cases) {
    try {
      DecoderImpl::CSVDecode(c.content);
      ADD_FAILURE() << "no error for " << c.content;
    } catch (const engine::Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.content;
    }
  }
}

TEST(JsonDecodeTest, LanguageAndStrings) {
  auto c = DecoderImpl::JsonDecode(
      R"({"language":"de","moduleName":"ui","zeta":"Z","alpha":"A","count":3,"nested":{"x":"y"}})");
  EXPECT_EQ(c->language, "de");
  EXPECT_EQ(c->moduleName, "ui");
  EXPECT_EQ(c->GetAllKeys(), (std::vector<std::string>{"zeta", "alpha"}));  // file order, non-strings skipped
  EXPECT_EQ(*(*c)["alpha"], "A");

  EXPECT_THROW(DecoderImpl::JsonDecode(R"(["language","de"])"), engine::Exception);
  // Malformed text may raise any std::exception, a wider promise than for the well-formed array
  // above.
  EXPECT_THROW(DecoderImpl::JsonDecode("{nope"), std::exception);
  try {
    DecoderImpl::JsonDecode(R"({"language":"de","k":"1","k":"2"})");
    ADD_FAILURE();
  } catch (const engine::Exception& e) {
    EXPECT_EQ(e.Message(), "duplicate key:k");
  }
}

// A table nested far past the house depth cap (100,000 levels, 200 KB) is
// refused with an error; it must not exhaust the stack.
TEST(JsonDecodeTest, DeepNestingIsRefused) {
  const int levels = 100000;
  struct Case {
    std::string content;
  } cases[] = {
      {std::string(levels, '[') + std::string(levels, ']')},
      {R"({"language":"en","k":)" + std::string(levels, '[') + std::string(levels, ']') + "}"},
      {[&] {
         // Each level opens one object inside the outer one, hence levels + 1 closing braces.
         std::string s = R"({"language":"en","k":)";
         for (int i = 0; i < levels; ++i) s += R"({"a":)";
         return s + "1" + std::string(levels + 1, '}');
       }()},
      {std::string(levels, '[')},  // unterminated as well
  };
  for (const auto& c : cases) {
    // The message shows only the first 40 characters, as the contents run to 100,000 and more.
    EXPECT_THROW(DecoderImpl::JsonDecode(c.content), engine::Exception) << c.content.substr(0, 40);
  }
  // Nesting inside the cap is read as before: the nested member is skipped.
  std::string shallow = R"({"language":"en","deep":)" + std::string(100, '[') + std::string(100, ']') + R"(,"k":"v"})";
  // Finding k after the nested member shows that skipping stops exactly at that member's end.
  auto c = DecoderImpl::JsonDecode(shallow);
  EXPECT_EQ(c->language, "en");
  EXPECT_EQ(c->GetAllKeys(), (std::vector<std::string>{"k"}));
}

}  // namespace
}  // namespace ULocalization

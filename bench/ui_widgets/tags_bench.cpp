// The tag parser and the tag formatter on a 10 KB chat text with 200 tags
// (links, images, localised inserts and bold text the formatter drops), and on
// a text without tags; the parser on a 100 KB tagged text beside plain passes
// over the same bytes (a count of its UTF-16 units, the least any reader that
// reports character positions does, and a search for every "<"); and the
// formatter on tags nested thousands deep.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "ui/widgets/text/custom_text_formatter.h"
#include "ui/widgets/text/tag_generator.h"
#include "ui/widgets/text/utf16_index.h"

namespace {

using LanternbrookUI::CustomTextFormatter;
using LanternbrookUI::TagGenerator;

constexpr int kTags = 200;

std::string ChatText() {
  std::string text;
  const char* tags[] = {
      "<Link=player%3A1042>Hrafn</Link>",
      "<Image=emoji_smile width=24 height=24/>",
      "<ClientContent=chat_item P0=3 P1=\"Iron Sword\"/>",
      "<b>well met</b>",
  };
  for (int i = 0; i < kTags; ++i) {
    text += "ann: ";
    text += tags[i % 4];
    while (text.size() < static_cast<size_t>(i + 1) * 10240 / kTags) text += " lorem ipsum";
  }
  return text;
}

std::string PlainText() {
  std::string text;
  while (text.size() < 200) text += "A plain line of chat without any markup at all. ";
  return text;
}

CustomTextFormatter& Formatter() {
  static CustomTextFormatter* f = [] {
    auto* formatter = new CustomTextFormatter();
    using F = CustomTextFormatter::TagFormatter;
    formatter->AddTagFormatter("Link", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo>) { return std::string(); }));
    formatter->AddTagFormatter("Image", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo> tag) {
                                 return CustomTextFormatter::QuadGenerater(*tag);
                               }));
    formatter->AddTagFormatter("ClientContent", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo> tag) {
                                 return *tag->tagValue + " x" + *tag->GetValue("P0");
                               }));
    return formatter;
  }();
  return *f;
}

void BM_ParseChat(benchmark::State& state) {
  const std::string text = ChatText();
  uint64_t allocations = 0;
  size_t tags = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    TagGenerator generator;
    tags = generator.FetchTagsV2(text).size();
    allocations += scope.Count();
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["tags"] = static_cast<double>(tags);
  state.counters["allocs/tag"] = static_cast<double>(allocations) / static_cast<double>(state.iterations()) / kTags;
}
BENCHMARK(BM_ParseChat);

// Formats text repeatedly; allocations are reported per `per` (tags, or per call).
void FormatLoop(benchmark::State& state, const std::string& text, double per, const char* counter) {
  CustomTextFormatter& formatter = Formatter();
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    std::string out = formatter.Format(text, nullptr);
    allocations += scope.Count();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters[counter] = static_cast<double>(allocations) / static_cast<double>(state.iterations()) / per;
}

void BM_FormatChat(benchmark::State& state) { FormatLoop(state, ChatText(), kTags, "allocs/tag"); }
BENCHMARK(BM_FormatChat);

void BM_ParsePlain(benchmark::State& state) {
  const std::string text = PlainText();
  uint64_t allocations = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    TagGenerator generator;
    benchmark::DoNotOptimize(generator.FetchTagsV2(text).size());
    allocations += scope.Count();
  }
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParsePlain);

// The result string is the one allocation a format of a text without tags makes.
void BM_FormatPlain(benchmark::State& state) { FormatLoop(state, PlainText(), 1, "allocs"); }
BENCHMARK(BM_FormatPlain);

// 100 KB of chat lines, each with one tag of the four kinds above between
// short runs of words (2,560 tags or so).
const std::string& Tagged100K() {
  static const std::string text = [] {
    const char* tags[] = {
        "<Link=player%3A1042>Hrafn</Link>",
        "<Image=emoji_smile width=24 height=24/>",
        "<ClientContent=chat_item P0=3 P1=\"Iron Sword\"/>",
        "<b>well met</b>",
    };
    std::string t;
    for (int i = 0; t.size() < 100 * 1024; ++i) {
      t += "ann: ";
      t += tags[i % 4];
      t += " lorem\n";
    }
    return t;
  }();
  return text;
}

size_t CountTags(const TagGenerator::TagList& tags) {
  size_t n = 0;
  std::vector<const TagGenerator::TagList*> todo{&tags};
  while (!todo.empty()) {
    const TagGenerator::TagList* list = todo.back();
    todo.pop_back();
    n += list->size();
    for (const auto& t : *list) todo.push_back(&t->subTags);
  }
  return n;
}

void BM_Parse100K(benchmark::State& state) {
  const std::string& text = Tagged100K();
  uint64_t allocations = 0;
  size_t tags = 0;
  for (auto _ : state) {
    bench::AllocationScope scope;
    TagGenerator generator;
    benchmark::DoNotOptimize(generator.FetchTagsV2(text).data());
    allocations += scope.Count();
    tags = CountTags(generator.Result());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["tags"] = static_cast<double>(tags);
  state.counters["allocs/tag"] = static_cast<double>(allocations) / static_cast<double>(state.iterations()) /
                                 static_cast<double>(tags);
}
BENCHMARK(BM_Parse100K);

// The plain pass the parse is measured against: every byte read once, the
// text's length in UTF-16 units counted.
void BM_Plain100KUnits(benchmark::State& state) {
  const std::string& text = Tagged100K();
  for (auto _ : state) {
    benchmark::DoNotOptimize(LanternbrookUI::text::Utf16Length(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Plain100KUnits);

// A faster floor still: memchr for every "<".
void BM_Plain100KFindOpen(benchmark::State& state) {
  const std::string& text = Tagged100K();
  for (auto _ : state) {
    size_t n = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '<', text.data() + text.size() - p)));
         ++p)
      ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Plain100KFindOpen);

// Kept tags nested state.range(0) deep, each adding one character: the cost
// per level stays flat as the depth grows.
void BM_FormatDeep(benchmark::State& state) {
  const auto depth = static_cast<size_t>(state.range(0));
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<Link=x>";
  text += "x";
  for (size_t i = 0; i < depth; ++i) text += "</Link>";
  CustomTextFormatter formatter;
  formatter.AddTagFormatter("Link", CustomTextFormatter::TagFormatter::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo>) {
                              return std::string("[");
                            }));
  for (auto _ : state) {
    std::string out = formatter.Format(text, nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.counters["per level"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(depth),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FormatDeep)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

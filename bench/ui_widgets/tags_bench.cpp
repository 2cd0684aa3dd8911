// The tag parser and the tag formatter on a 10 KB chat text with 200 tags
// (links, images, localised inserts and bold text the formatter drops), and on
// a text without tags.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/alloc_counter.h"
#include "ui/widgets/text/custom_text_formatter.h"
#include "ui/widgets/text/tag_generator.h"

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

}  // namespace

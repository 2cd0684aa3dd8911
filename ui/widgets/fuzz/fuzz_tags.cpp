// Tagged texts from tables and the server: the parse and the formatter never
// crash or hang, every tag's globalCharIndex is the index of its "<", and the
// hand-matched tag patterns agree with the regular expressions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/widgets/text/custom_text_formatter.h"
#include "ui/widgets/text/tag_generator.h"
#include "ui/widgets/text/tag_patterns.h"
#include "ui/widgets/text/utf16_index.h"

namespace {

using LanternbrookUI::TagGenerator;

// Sub-tag indexes count from the start of the whole text, not from their parent tag, so the same
// text is passed down.
void CheckTags(const TagGenerator::TagList& tags, std::string_view text, int depth) {
  if (depth > 100000) abort();
  for (const auto& tag : tags) {
    LanternbrookUI::text::Utf16Cursor cursor(text);
    // The index counts UTF-16 units while the text is UTF-8 bytes. In "é<A>" the "<" is unit 1 but
    // byte 2.
    const size_t at = cursor.ByteAt(tag->globalCharIndex());
    if (at >= text.size() || text[at] != '<') abort();
    CheckTags(tag->subTags, text, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TagGenerator::TagList tags;
  TagGenerator().FetchTagsV2(text, tags);
  CheckTags(tags, text, 0);

  // Built on the first input and reused for all later ones.
  static LanternbrookUI::CustomTextFormatter* formatter = [] {
    auto* f = new LanternbrookUI::CustomTextFormatter();
    using F = LanternbrookUI::CustomTextFormatter::TagFormatter;
    f->AddTagFormatter("A", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo>) { return std::string("[a]"); }));
    f->AddTagFormatter("Image", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo> tag) {
                         try {
                           // A std::exception from a tag's values is an accepted outcome here and
                           // yields empty text; a crash or hang is not.
                           return LanternbrookUI::CustomTextFormatter::QuadGenerater(*tag);
                         } catch (const std::exception&) {
                           return std::string();
                         }
                       }));
    return f;
  }();
  formatter->Format(text, nullptr);

  std::string storage;
  // The view may point into `storage`, which therefore has to outlive it.
  const std::string_view well_formed = LanternbrookUI::text::WellFormed(text, storage);
  // At most the first 64 offsets are tried, which bounds the work per input; shorter texts are
  // also tried at their very end.
  for (size_t from = 0; from <= well_formed.size() && from < 64; ++from) {
    // Skips starts inside a character: "é" is C3 A9, and A9 & C0 gives 80, so offset 1 is passed
    // over.
    if (from < well_formed.size() && (static_cast<unsigned char>(well_formed[from]) & 0xC0) == 0x80) continue;
    for (bool or_end : {false, true}) {
      LanternbrookUI::text::TagMatch a, b;
      const bool fa = LanternbrookUI::text::FindTag(well_formed, from, or_end, a);
      const bool fb = LanternbrookUI::text::FindTagByPattern(well_formed, from, or_end, b);
      if (fa != fb) abort();
      // Value and terminator positions are compared only when present, as they carry no meaning
      // otherwise.
      if (fa && (a.begin != b.begin || a.end != b.end || a.end_tag != b.end_tag || a.name_begin != b.name_begin ||
                 a.name_end != b.name_end || a.has_value != b.has_value ||
                 (a.has_value && (a.value_begin != b.value_begin || a.value_end != b.value_end)) ||
                 a.has_terminator != b.has_terminator || (a.has_terminator && a.terminator != b.terminator)))
        abort();
    }
  }
  return 0;
}

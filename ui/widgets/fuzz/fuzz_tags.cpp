// Tagged texts from tables and the server: the parse and the formatter never
// crash or hang, and every tag's globalCharIndex is the index of its "<".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/widgets/text/custom_text_formatter.h"
#include "ui/widgets/text/tag_generator.h"
#include "ui/widgets/text/utf16_index.h"

namespace {

using LanternbrookUI::TagGenerator;

void CheckTags(const TagGenerator::TagList& tags, std::string_view text, int depth) {
  if (depth > 100000) abort();
  for (const auto& tag : tags) {
    LanternbrookUI::text::Utf16Cursor cursor(text);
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

  static LanternbrookUI::CustomTextFormatter* formatter = [] {
    auto* f = new LanternbrookUI::CustomTextFormatter();
    using F = LanternbrookUI::CustomTextFormatter::TagFormatter;
    f->AddTagFormatter("A", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo>) { return std::string("[a]"); }));
    f->AddTagFormatter("Image", F::Keyed(nullptr, [](std::shared_ptr<TagGenerator::TagInfo> tag) {
                         try {
                           return LanternbrookUI::CustomTextFormatter::QuadGenerater(*tag);
                         } catch (const std::exception&) {
                           return std::string();
                         }
                       }));
    return f;
  }();
  formatter->Format(text, nullptr);
  return 0;
}

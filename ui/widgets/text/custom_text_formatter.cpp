#include "ui/widgets/text/custom_text_formatter.h"

#include "platform/engine/base/format.h"
#include "ui/widgets/text/utf16_index.h"

namespace LanternbrookUI {

void CustomTextFormatter::AddTagFormatter(const std::string& tagName, TagFormatter formatter) {
  std::vector<TagFormatter>* list = _formatters.Find(tagName);
  if (!list) list = &_formatters.Set(tagName, {});
  list->push_back(std::move(formatter));
}

std::string CustomTextFormatter::Format(std::string_view text, TagGenerator::TagList* outTags) {
  // The parser reads malformed UTF-8 as U+FFFD; the text around the tags is
  // read the same way, so one output never mixes repaired and raw bytes.
  std::string repaired;
  const std::string_view wellFormed = text::WellFormed(text, repaired);
  TagGenerator generator;
  TagGenerator::TagList& tags = generator.FetchTagsV2(wellFormed);
  FilteUnusedTags(tags);
  if (outTags) outTags->insert(outTags->end(), tags.begin(), tags.end());
  if (tags.empty()) return std::string(wellFormed);
  return FormatByTags(wellFormed, tags);
}

std::string CustomTextFormatter::QuadGenerater(const TagInfo& tag) {
  const float height = tag.height();
  if (!(height > 0.0f)) return std::string();
  float ratio = tag.width() / height;
  if (!(ratio > 0.0f)) ratio = 1.0f;
  return engine::Format("<quad size={0} width={1}/>", height, ratio);
}

// Keeps the tags that have formatters; a dropped tag's children take its place,
// re-based onto the string that held it, and are examined in turn. Linear in
// the number of tags, without recursion.
void CustomTextFormatter::FilteUnusedTags(TagGenerator::TagList& tags) const {
  if (tags.empty()) return;
  std::vector<TagGenerator::TagList*> lists{&tags};
  TagGenerator::TagList pending;  // reversed: the next tag to examine is at the back
  while (!lists.empty()) {
    TagGenerator::TagList& list = *lists.back();
    lists.pop_back();
    pending.assign(list.rbegin(), list.rend());
    list.clear();
    while (!pending.empty()) {
      std::shared_ptr<TagInfo> tag = std::move(pending.back());
      pending.pop_back();
      if (!tag) continue;
      if (_formatters.Contains(tag->tagName)) {
        list.push_back(tag);
        if (!tag->subTags.empty()) lists.push_back(&tag->subTags);
        continue;
      }
      const int32_t shift = tag->localStartCharIndex + tag->contentOffset;
      // The lifted children keep their absolute index: they count from the
      // start of the string that held the dropped tag.
      const int32_t holder_start = tag->globalCharIndex() - tag->localStartCharIndex;
      TagGenerator::TagList children = std::move(tag->subTags);
      tag->subTags.clear();
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*it) continue;
        (*it)->localStartCharIndex += shift;
        (*it)->_parent.reset();
        (*it)->holder_start_ = holder_start;
        pending.push_back(std::move(*it));
      }
    }
  }
}

// Rewrites raw with its tags replaced, descending into kept tags' contents with
// an explicit stack of levels.
std::string CustomTextFormatter::FormatByTags(std::string_view raw, TagGenerator::TagList& tags) const {
  if (tags.empty()) return std::string(raw);
  struct Level {
    std::string_view raw;
    TagGenerator::TagList* tags;
    std::shared_ptr<TagInfo> owner;  // keeps raw (the owner's content) alive
    text::Utf16Cursor cursor;
    size_t next = 0;
    size_t p = 0;  // read position in raw, bytes
    std::string out;
    int32_t out_units = 0;
    std::string tag_buffer;  // of the tag whose content is being formatted one level down
    Level(std::string_view r, TagGenerator::TagList* t, std::shared_ptr<TagInfo> o)
        : raw(r), tags(t), owner(std::move(o)), cursor(r) {}
    void Append(std::string_view s) {
      out.append(s);
      out_units += text::Utf16Length(s);
    }
  };
  std::vector<Level> levels;
  levels.emplace_back(raw, &tags, nullptr);

  // Ends the tag at `level.next` with its formatted content s.
  auto finish_tag = [](Level& level, std::string_view s) {
    TagInfo& tag = *(*level.tags)[level.next];
    level.Append(s);
    level.tag_buffer.append(s);
    tag.formatedContent = std::move(level.tag_buffer);
    level.tag_buffer.clear();
    const size_t end = level.cursor.ByteAt(static_cast<int64_t>(tag.localStartCharIndex) + tag.length);
    if (end > level.p) level.p = end;
    ++level.next;
  };

  while (true) {
    Level& level = levels.back();
    if (level.next >= level.tags->size()) {
      if (level.p < level.raw.size()) level.Append(level.raw.substr(level.p));
      std::string s = std::move(level.out);
      levels.pop_back();
      if (levels.empty()) return s;
      finish_tag(levels.back(), s);
      continue;
    }
    const std::shared_ptr<TagInfo> tag = (*level.tags)[level.next];
    if (!tag) {
      ++level.next;
      continue;
    }
    size_t start = level.cursor.ByteAt(tag->localStartCharIndex);
    if (start < level.p) start = level.p;
    level.Append(level.raw.substr(level.p, start - level.p));
    level.p = start;
    tag->formatedPositionIndex = level.out_units;
    level.tag_buffer.clear();
    // Looked up again per call: a formatter may register more formatters.
    for (size_t i = 0;; ++i) {
      const std::vector<TagFormatter>* formatters = _formatters.Find(tag->tagName);
      if (!formatters || i >= formatters->size()) break;
      const TagFormatter formatter = (*formatters)[i];
      const std::string piece = formatter(tag);
      level.Append(piece);
      level.tag_buffer.append(piece);
    }
    const std::optional<std::string_view> content = tag->content();
    if (content && !content->empty() && !tag->subTags.empty()) {
      levels.emplace_back(*content, &tag->subTags, tag);  // `level` is invalid from here
      continue;
    }
    finish_tag(level, content ? *content : std::string_view());
  }
}

}  // namespace LanternbrookUI

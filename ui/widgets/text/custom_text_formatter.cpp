#include "ui/widgets/text/custom_text_formatter.h"

#include <climits>
#include <cstdint>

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

namespace {

// The byte just after a parsed tag's end tag, when the tag's content is a
// piece of `raw` followed there by "</name>": the span can then be stepped
// over without reading it again. npos otherwise (content set by a script).
size_t EndTagEnd(std::string_view raw, size_t from, std::string_view content, const std::string& name) {
  const auto base = reinterpret_cast<uintptr_t>(raw.data());
  const auto at = reinterpret_cast<uintptr_t>(content.data());
  if (at < base || at - base > raw.size() || content.size() > raw.size() - (at - base)) return std::string_view::npos;
  const size_t content_end = (at - base) + content.size();
  if (content_end < from) return std::string_view::npos;
  const std::string_view rest = raw.substr(content_end);
  if (rest.size() < name.size() + 3 || rest.substr(0, 2) != "</" || rest.substr(2, name.size()) != name ||
      rest[name.size() + 2] != '>')
    return std::string_view::npos;
  return content_end + name.size() + 3;
}

int32_t ClampUnits(int64_t units) {
  if (units > INT32_MAX) return INT32_MAX;
  if (units < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(units);
}

}  // namespace

// Rewrites raw with its tags replaced, in one pass in text order. Every level
// writes into one output buffer, which the tags' formatted contents are pieces
// of, and a finished tag's span is stepped over without being read again, so
// the cost is linear in the text and the output however deep the nesting.
std::string CustomTextFormatter::FormatByTags(std::string_view raw, TagGenerator::TagList& tags) const {
  if (tags.empty()) return std::string(raw);
  const auto out = std::make_shared<std::string>();
  out->reserve(raw.size() + raw.size() / 4);
  int64_t out_units = 0;
  const auto append = [&out, &out_units](std::string_view s) {
    out->append(s);
    out_units += text::Utf16Length(s);
  };

  struct Level {
    std::string_view raw;
    TagGenerator::TagList* tags;
    std::shared_ptr<TagInfo> owner;                // keeps `tags` alive (null at the top)
    std::shared_ptr<const std::string> raw_owner;  // keeps `raw` (the owner's content) alive
    text::Utf16Cursor cursor;
    int64_t base_units;  // output units where this level's output begins
    size_t next = 0;     // index of the next tag in *tags
    size_t p = 0;        // read position in raw, bytes
    std::shared_ptr<TagInfo> current;  // the tag whose content is being formatted one level down
    size_t current_begin = 0;          // output bytes where `current` began
    size_t current_start = 0;          // raw bytes where `current` began
    Level(std::string_view r, TagGenerator::TagList* t, std::shared_ptr<TagInfo> o,
          std::shared_ptr<const std::string> ro, int64_t base)
        : raw(r), tags(t), owner(std::move(o)), raw_owner(std::move(ro)), cursor(r), base_units(base) {}
  };
  std::vector<Level> levels;
  levels.emplace_back(raw, &tags, nullptr, nullptr, 0);

  // Ends `level.current`: its formatted content is the output since it began.
  const auto finish_tag = [&out](Level& level) {
    TagInfo& tag = *level.current;
    tag.formated_ = out;
    tag.formated_begin_ = level.current_begin;
    tag.formated_size_ = out->size() - level.current_begin;
    const int64_t end_units = static_cast<int64_t>(tag.localStartCharIndex) + tag.length;
    size_t end = std::string_view::npos;
    if (tag.length > 0 && end_units <= INT32_MAX) {
      if (const std::optional<std::string_view> content = tag.content())
        end = EndTagEnd(level.raw, level.current_start, *content, tag.tagName);
    }
    if (end != std::string_view::npos) {
      level.cursor.Seek(end, static_cast<int32_t>(end_units));
    } else {
      end = level.cursor.ByteAt(end_units);
    }
    if (end > level.p) level.p = end;
    level.current.reset();
    ++level.next;
  };

  while (true) {
    Level& level = levels.back();
    // The list is re-read every time: a formatter may change it.
    if (level.next >= level.tags->size()) {
      if (level.p < level.raw.size()) append(level.raw.substr(level.p));
      levels.pop_back();
      if (levels.empty()) break;
      finish_tag(levels.back());
      continue;
    }
    const std::shared_ptr<TagInfo> tag = (*level.tags)[level.next];
    if (!tag) {
      ++level.next;
      continue;
    }
    size_t start = level.cursor.ByteAt(tag->localStartCharIndex);
    if (start < level.p) start = level.p;
    append(level.raw.substr(level.p, start - level.p));
    level.p = start;
    tag->formatedPositionIndex = ClampUnits(out_units - level.base_units);
    level.current = tag;
    level.current_begin = out->size();
    level.current_start = start;
    // Looked up again per call: a formatter may register more formatters.
    for (size_t i = 0;; ++i) {
      const std::vector<TagFormatter>* formatters = _formatters.Find(tag->tagName);
      if (!formatters || i >= formatters->size()) break;
      const TagFormatter formatter = (*formatters)[i];
      append(formatter(tag));
    }
    const std::optional<std::string_view> content = tag->content();
    if (content && !content->empty() && !tag->subTags.empty()) {
      levels.emplace_back(*content, &tag->subTags, tag, tag->source_, out_units);  // `level` is invalid from here
      continue;
    }
    if (content) append(*content);
    finish_tag(level);
  }
  return *out;
}

}  // namespace LanternbrookUI

#include "ui/widgets/text/tag_generator.h"

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/invariant_parse.h"
#include "ui/widgets/text/tag_patterns.h"
#include "ui/widgets/text/utf16_index.h"

namespace LanternbrookUI {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decode as UTF-8 bytes, "+" reads as a space; a "%" without
// two hex digits stays as written.
std::string UrlUnescape(std::string_view value) {
  if (value.find_first_of("%+") == std::string_view::npos) return std::string(value);
  std::string bytes;
  bytes.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  std::string out;
  out.reserve(bytes.size());
  text::AppendWellFormed(out, bytes);
  return out;
}

std::string_view TrimSpacesAndQuotes(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '"')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '"')) v.remove_suffix(1);
  return v;
}

// One parse of one text into a result list.
class Parse {
 public:
  // The patterns run without PCRE2's per-call UTF check, so a text that is no
  // well-formed UTF-8 is read from a copy with each bad byte as U+FFFD (one
  // unit either way, so positions still fit the original text).
  Parse(std::string_view text, TagGenerator::TagList& result)
      : text_(text::WellFormed(text, repaired_)), result_(result), units_(text_) {}

  // Throws the parse's error; what was built stays in the result list.
  void Run() {
    size_t p = 0;
    text::TagMatch m;
    while (true) {
      if (open_.empty()) {
        if (!text::FindTag(text_, p, false, m)) return;
        p = BeginTag(m);
        continue;
      }
      if (!text::FindTag(text_, p, true, m)) throw engine::Exception("Can not find tag end!");
      if (!m.end_tag) {
        p = BeginTag(m);
        continue;
      }
      TagGenerator::TagInfo& tag = *open_.back().tag;
      const std::string_view end_name = text_.substr(m.name_begin, m.name_end - m.name_begin);
      if (end_name != tag.tagName)
        throw engine::Exception("Tag Name does not match. start with " + tag.tagName + ",but end with " +
                                std::string(end_name));
      const OpenTag& open = open_.back();
      tag.SetContentView(Source(), open.content_begin, m.begin - open.content_begin);
      tag.length = units_.UnitsAt(m.end) - open.start_units;
      open_.pop_back();
      p = m.end;
    }
  }

 private:
  struct OpenTag {
    TagGenerator::TagInfo* tag;
    int32_t start_units;          // the "<"
    int32_t content_start_units;  // first character after the opening tag
    size_t content_begin;         // the same, in bytes
  };

  const std::shared_ptr<const std::string>& Source() {
    if (!source_) source_ = std::make_shared<const std::string>(text_);
    return source_;
  }

  // Reads one opening tag whose pattern match is in `m`; returns where reading goes on.
  size_t BeginTag(const text::TagMatch& m) {
    const size_t start = m.begin;
    const int32_t start_units = units_.UnitsAt(start);
    auto tag = std::make_shared<TagGenerator::TagInfo>();
    tag->localStartCharIndex = start_units - (open_.empty() ? 0 : open_.back().content_start_units);
    tag->tagName.assign(text_.substr(m.name_begin, m.name_end - m.name_begin));
    if (m.has_value) tag->tagValue = UrlUnescape(text_.substr(m.value_begin, m.value_end - m.value_begin));
    if (!m.has_terminator) throw engine::Exception("parse failed");
    const size_t params_end = DecodeParams(*tag, m.terminator);
    TagGenerator::TagInfo* raw = tag.get();
    if (open_.empty()) {
      result_.push_back(std::move(tag));
    } else {
      open_.back().tag->AddChild(tag);
    }
    // The close "(>)|(/>)": its leftmost match is "/>" when the first ">" from
    // here has a "/" just before it (inside the searched range), else that ">".
    const size_t gt = params_end < text_.size() ? text_.find('>', params_end) : std::string_view::npos;
    if (gt == std::string_view::npos)
      throw engine::Exception("Formate error:" + std::string(text_) +
                              ",searchStartOffset = " + std::to_string(units_.UnitsAt(params_end)));
    const bool self_closing = gt > params_end && text_[gt - 1] == '/';
    const size_t close_end = gt + 1;
    const int32_t close_end_units = units_.UnitsAt(close_end);
    raw->contentOffset = close_end_units - start_units;
    if (self_closing) {
      raw->isEnd = true;
      raw->length = raw->contentOffset;
    } else {
      open_.push_back(OpenTag{raw, start_units, close_end_units, close_end});
    }
    return close_end;
  }

  // Reads `name=value` pairs from p; returns the position where the list ended.
  size_t DecodeParams(TagGenerator::TagInfo& tag, size_t p) {
    // p is at the opening tag's terminator or a value's: a parameter can only
    // follow a space (the pattern's [ ]* then a word character).
    size_t name_begin = 0, name_end = 0, value_begin = 0;
    while (p < text_.size() && text_[p] == ' ' && text::MatchParamName(text_, p, name_begin, name_end, value_begin)) {
      const std::string_view name = text_.substr(name_begin, name_end - name_begin);
      size_t i = value_begin;
      bool quoted = false;
      for (; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == '"') {
          quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '>' || (c == '/' && i + 1 < text_.size() && text_[i + 1] == '>'))) {
          break;
        }
      }
      if (i >= text_.size())
        throw engine::Exception("Parameter " + std::string(name) + " of tag " + tag.tagName +
                                " is not terminated before the end of the text");
      const std::string_view value = TrimSpacesAndQuotes(text_.substr(value_begin, i - value_begin));
      tag.parameters.Add(name, std::string(value));
      p = i;
    }
    return p;
  }

  std::string repaired_;
  std::string_view text_;
  TagGenerator::TagList& result_;
  text::Utf16Cursor units_;
  std::vector<OpenTag> open_;
  std::shared_ptr<const std::string> source_;
};

}  // namespace

// ---- TagInfo ----

TagGenerator::TagInfo::~TagInfo() {
  if (subTags.empty()) return;
  // Children owned only by this record are flattened into one list first, so a
  // tree nested thousands deep is freed in a loop. Each child learns where its
  // string starts before its parent goes, for the ones someone else keeps.
  std::vector<std::pair<std::shared_ptr<TagInfo>, int64_t>> pending;
  const int64_t content_start = static_cast<int64_t>(globalCharIndex()) + contentOffset;
  for (auto& child : subTags) pending.emplace_back(std::move(child), content_start);
  subTags.clear();
  while (!pending.empty()) {
    auto [last, start] = std::move(pending.back());
    pending.pop_back();
    if (!last) continue;
    last->holder_start_ = static_cast<int32_t>(start);
    if (last.use_count() == 1) {
      const int64_t inner = start + last->localStartCharIndex + last->contentOffset;
      for (auto& child : last->subTags) pending.emplace_back(std::move(child), inner);
      last->subTags.clear();
    }
  }
}

std::optional<std::string_view> TagGenerator::TagInfo::content() const {
  if (!source_) return std::nullopt;
  return std::string_view(*source_).substr(content_begin_, content_size_);
}

void TagGenerator::TagInfo::set_content(std::optional<std::string> value) {
  if (!value) {
    source_.reset();
    content_begin_ = content_size_ = 0;
    return;
  }
  content_size_ = value->size();
  content_begin_ = 0;
  source_ = std::make_shared<const std::string>(std::move(*value));
}

void TagGenerator::TagInfo::SetContentView(std::shared_ptr<const std::string> source, size_t begin, size_t size) {
  if (!source || begin > source->size() || size > source->size() - begin) throw engine::ArgumentOutOfRangeError("begin");
  source_ = std::move(source);
  content_begin_ = begin;
  content_size_ = size;
}

std::string_view TagGenerator::TagInfo::formatedContent() const {
  if (!formated_) return {};
  return std::string_view(*formated_).substr(formated_begin_, formated_size_);
}

void TagGenerator::TagInfo::set_formatedContent(std::string value) {
  formated_size_ = value.size();
  formated_begin_ = 0;
  formated_ = std::make_shared<const std::string>(std::move(value));
}

int32_t TagGenerator::TagInfo::globalCharIndex() const {
  int64_t index = localStartCharIndex;
  const TagInfo* top = this;
  std::shared_ptr<TagInfo> p = parent();
  while (p) {
    index += static_cast<int64_t>(p->localStartCharIndex) + p->contentOffset;
    top = p.get();
    p = p->parent();
  }
  return static_cast<int32_t>(index + top->holder_start_);
}

void TagGenerator::TagInfo::AddChild(const std::shared_ptr<TagInfo>& child) {
  if (!child) throw engine::ArgumentNullError("child");
  subTags.push_back(child);
  child->_parent = std::static_pointer_cast<TagInfo>(shared_from_this());
}

void TagGenerator::TagInfo::RemoveChild(const std::shared_ptr<TagInfo>& child) {
  if (!child) return;
  for (auto it = subTags.begin(); it != subTags.end(); ++it) {
    if (*it == child) {
      subTags.erase(it);
      break;
    }
  }
  child->_parent.reset();
  child->holder_start_ = 0;
}

const std::string* TagGenerator::TagInfo::GetValue(std::string_view key) const {
  return parameters.Find(key);
}

void TagGenerator::TagInfo::SetValue(const std::string& key, const engine::Value& value) {
  parameters.Set(key, value.ToString());
}

std::string TagGenerator::TagInfo::text() const {
  const std::string* v = GetValue("text");
  return v ? *v : std::string();
}

void TagGenerator::TagInfo::set_text(std::string value) { parameters.Set("text", std::move(value)); }

namespace {
float ReadNumber(const TagGenerator::TagInfo& tag, std::string_view key) {
  const std::string* v = tag.GetValue(key);
  if (!v) return 0.0f;
  const std::optional<float> f = engine::reflection::ParseSingle(*v);
  if (!f) throw engine::FormatError();
  return *f;
}
}  // namespace

float TagGenerator::TagInfo::width() const { return ReadNumber(*this, "width"); }
void TagGenerator::TagInfo::set_width(float value) { SetValue("width", engine::Value(value)); }
float TagGenerator::TagInfo::height() const { return ReadNumber(*this, "height"); }
void TagGenerator::TagInfo::set_height(float value) { SetValue("height", engine::Value(value)); }

// ---- TagGenerator ----

TagGenerator::TagList& TagGenerator::FetchTagsV2(std::string_view text) {
  try {
    Parse(text, result_).Run();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
  return result_;
}

bool TagGenerator::FetchTagsV2(std::string_view text, TagList& tags) {
  try {
    Parse(text, tags).Run();
  } catch (const std::exception&) {
    // the caller asked for the tags only
  }
  return !tags.empty();
}

}  // namespace LanternbrookUI

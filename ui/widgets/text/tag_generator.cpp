#define PCRE2_CODE_UNIT_WIDTH 8
#include "ui/widgets/text/tag_generator.h"

#include <pcre2.h>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/reflection/invariant_parse.h"
#include "ui/widgets/text/utf16_index.h"

namespace LanternbrookUI {

namespace {

// \w as the markup means it: letters, non-spacing marks, decimal digits, connector punctuation.
#define TAG_WORD "[\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}]"
constexpr const char* kOpenTag = "<(" TAG_WORD "+)((=(.+?))?(/>| |>))?";
constexpr const char* kParamName = "\\G[ ]*(" TAG_WORD "+)=";
constexpr const char* kOpenOrEndTag = "<(" TAG_WORD "+)((=(.+?))?(/>| |>))?|</(" TAG_WORD "+)>";
#undef TAG_WORD

// One compiled pattern with its match slots; built once, used on the main thread.
class Pattern {
 public:
  explicit Pattern(const char* pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                          PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    if (!code_) throw engine::ArgumentError(std::string("tag pattern does not compile: ") + pattern);
    // The interpreter serves when JIT is unavailable.
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    ovector_ = pcre2_get_ovector_pointer(data_);
  }
  ~Pattern() {
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Searches from `start`; true on a match. A pattern that starts with \G is
  // anchored there by itself: no match-time option is passed, since the JIT
  // serves only matches without one (the subject is known to be UTF-8).
  bool Search(std::string_view subject, size_t start) {
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const int rc = jit_ ? pcre2_jit_match(code_, text, subject.size(), start, 0, data_, Context())
                        : pcre2_match(code_, text, subject.size(), start, PCRE2_NO_UTF_CHECK, data_, Context());
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw engine::Exception("tag pattern match failed (" + std::to_string(rc) + ")");
    groups_ = static_cast<uint32_t>(rc);
    return true;
  }
  // Whether matches run in the JIT's compiled code.
  bool Jit() const { return jit_; }
  bool Matched(uint32_t group) const { return group < groups_ && ovector_[2 * group] != PCRE2_UNSET; }
  size_t Begin(uint32_t group) const { return ovector_[2 * group]; }
  size_t End(uint32_t group) const { return ovector_[2 * group + 1]; }
  std::string_view Group(std::string_view subject, uint32_t group) const {
    return subject.substr(Begin(group), End(group) - Begin(group));
  }

 private:
  // No catastrophic backtracking is possible in these patterns; the limits only
  // bound the lazy value scan on very long lines.
  static pcre2_match_context* Context() {
    struct Holder {
      pcre2_match_context* context = pcre2_match_context_create(nullptr);
      pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
      Holder() {
        if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
      }
      ~Holder() {
        if (stack) pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
      }
    };
    static Holder holder;
    return holder.context;
  }

  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  bool jit_ = false;
  PCRE2_SIZE* ovector_ = nullptr;
  uint32_t groups_ = 0;
};

struct Patterns {
  Pattern open{kOpenTag};
  Pattern param{kParamName};
  Pattern open_or_end{kOpenOrEndTag};
};

Patterns& Shared() {
  static Patterns patterns;
  return patterns;
}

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
    Patterns& patterns = Shared();
    size_t p = 0;
    while (true) {
      if (open_.empty()) {
        if (p > text_.size() || !patterns.open.Search(text_, p)) return;
        p = BeginTag(patterns.open);
        continue;
      }
      Pattern& m = patterns.open_or_end;
      if (p > text_.size() || !m.Search(text_, p)) throw engine::Exception("Can not find tag end!");
      if (m.Matched(1)) {
        p = BeginTag(m);
        continue;
      }
      TagGenerator::TagInfo& tag = *open_.back().tag;
      const std::string_view end_name = m.Group(text_, 6);
      if (end_name != tag.tagName)
        throw engine::Exception("Tag Name does not match. start with " + tag.tagName + ",but end with " +
                                std::string(end_name));
      const OpenTag& open = open_.back();
      tag.SetContentView(Source(), open.content_begin, m.Begin(0) - open.content_begin);
      tag.length = units_.UnitsAt(m.End(0)) - open.start_units;
      open_.pop_back();
      p = m.End(0);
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
  size_t BeginTag(Pattern& m) {
    const size_t start = m.Begin(0);
    const int32_t start_units = units_.UnitsAt(start);
    auto tag = std::make_shared<TagGenerator::TagInfo>();
    tag->localStartCharIndex = start_units - (open_.empty() ? 0 : open_.back().content_start_units);
    tag->tagName = std::string(m.Group(text_, 1));
    if (m.Matched(4)) tag->tagValue = UrlUnescape(m.Group(text_, 4));
    if (!m.Matched(5)) throw engine::Exception("parse failed");
    const size_t params_end = DecodeParams(*tag, m.Begin(5));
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
    Pattern& name_pattern = Shared().param;
    // p is at the opening tag's terminator or a value's: a parameter can only
    // follow a space (the pattern's [ ]* then a word character).
    while (p < text_.size() && text_[p] == ' ' && name_pattern.Search(text_, p)) {
      const std::string_view name = name_pattern.Group(text_, 1);
      const size_t value_begin = name_pattern.End(0);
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

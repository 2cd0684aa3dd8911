#define PCRE2_CODE_UNIT_WIDTH 8
#include "ui/widgets/text/tag_patterns.h"

#include <pcre2.h>

#include <cstdint>
#include <string>

#include "platform/engine/base/errors.h"

namespace LanternbrookUI::text {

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
  // The hand matching assumes "." stops at a line feed only.
  bool lf_newline = [] {
    uint32_t newline = 0;
    return pcre2_config(PCRE2_CONFIG_NEWLINE, &newline) >= 0 && newline == PCRE2_NEWLINE_LF;
  }();
};

Patterns& Shared() {
  static Patterns patterns;
  return patterns;
}

bool IsAsciiWord(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// End of the run of ASCII word characters from i.
size_t AsciiWordEnd(std::string_view text, size_t i) {
  while (i < text.size() && IsAsciiWord(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

bool Beyond(std::string_view text, size_t i) { return i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80; }

// A terminator "/>", " " or ">" at j (tried in that order): its length, or 0.
size_t Terminator(std::string_view text, size_t j) {
  if (j >= text.size()) return 0;
  const char c = text[j];
  if (c == '/' && j + 1 < text.size() && text[j + 1] == '>') return 2;
  return c == ' ' || c == '>' ? 1 : 0;
}

enum class At { kNoMatch, kMatch, kUnsure };

// Matches at the "<" at i by hand; kUnsure when a name touches a byte beyond ASCII.
At MatchAt(std::string_view text, size_t i, bool or_end, TagMatch& m) {
  const size_t n = text.size();
  const size_t name_end = AsciiWordEnd(text, i + 1);
  if (Beyond(text, name_end)) return At::kUnsure;
  if (name_end == i + 1) {
    if (!or_end || i + 1 >= n || text[i + 1] != '/') return At::kNoMatch;
    const size_t end_name_end = AsciiWordEnd(text, i + 2);
    if (Beyond(text, end_name_end)) return At::kUnsure;
    if (end_name_end == i + 2 || end_name_end >= n || text[end_name_end] != '>') return At::kNoMatch;
    m = TagMatch{};
    m.begin = i;
    m.end = end_name_end + 1;
    m.end_tag = true;
    m.name_begin = i + 2;
    m.name_end = end_name_end;
    return At::kMatch;
  }
  m = TagMatch{};
  m.begin = i;
  m.name_begin = i + 1;
  m.name_end = name_end;
  m.end = name_end;
  size_t q = name_end;
  if (q < n && text[q] == '=') {
    // "=(.+?)" then a terminator: the shortest run of at least one character
    // without a line feed that a terminator follows.
    if (q + 1 < n && text[q + 1] != '\n') {
      for (size_t j = q + 2; j < n && text[j] != '\n'; ++j) {
        if (const size_t t = Terminator(text, j)) {
          m.has_value = true;
          m.value_begin = q + 1;
          m.value_end = j;
          m.has_terminator = true;
          m.terminator = j;
          m.end = j + t;
          return At::kMatch;
        }
      }
    }
    return At::kMatch;  // the optional group is left out: the name alone
  }
  if (const size_t t = Terminator(text, q)) {
    m.has_terminator = true;
    m.terminator = q;
    m.end = q + t;
  }
  return At::kMatch;
}

}  // namespace

bool FindTagByPattern(std::string_view text, size_t from, bool or_end, TagMatch& m) {
  Pattern& p = or_end ? Shared().open_or_end : Shared().open;
  if (from > text.size() || !p.Search(text, from)) return false;
  m = TagMatch{};
  m.begin = p.Begin(0);
  m.end = p.End(0);
  if (p.Matched(1)) {
    m.name_begin = p.Begin(1);
    m.name_end = p.End(1);
  } else {
    m.end_tag = true;
    m.name_begin = p.Begin(6);
    m.name_end = p.End(6);
  }
  if (p.Matched(4)) {
    m.has_value = true;
    m.value_begin = p.Begin(4);
    m.value_end = p.End(4);
  }
  if (p.Matched(5)) {
    m.has_terminator = true;
    m.terminator = p.Begin(5);
  }
  return true;
}

bool FindTag(std::string_view text, size_t from, bool or_end, TagMatch& m) {
  if (!Shared().lf_newline) return FindTagByPattern(text, from, or_end, m);
  for (size_t i = from; i < text.size(); ++i) {
    i = text.find('<', i);
    if (i == std::string_view::npos) return false;
    switch (MatchAt(text, i, or_end, m)) {
      case At::kMatch:
        return true;
      case At::kUnsure:
        return FindTagByPattern(text, i, or_end, m);  // no match starts before i
      case At::kNoMatch:
        break;
    }
  }
  return false;
}

bool MatchParamNameByPattern(std::string_view text, size_t at, size_t& name_begin, size_t& name_end, size_t& end) {
  Pattern& p = Shared().param;
  if (at > text.size() || !p.Search(text, at)) return false;
  name_begin = p.Begin(1);
  name_end = p.End(1);
  end = p.End(0);
  return true;
}

bool MatchParamName(std::string_view text, size_t at, size_t& name_begin, size_t& name_end, size_t& end) {
  size_t s = at;
  while (s < text.size() && text[s] == ' ') ++s;
  const size_t e = AsciiWordEnd(text, s);
  if (Beyond(text, e)) return MatchParamNameByPattern(text, at, name_begin, name_end, end);
  if (e == s || e >= text.size() || text[e] != '=') return false;
  name_begin = s;
  name_end = e;
  end = e + 1;
  return true;
}

}  // namespace LanternbrookUI::text

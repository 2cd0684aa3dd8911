// Compiles patterns with PCRE2 and searches under match and depth limits. The constructor builds
// the code and match context once; searches only read them and write to match data of their own,
// which lets threads share one Regex. The code unit width must be defined before pcre2.h, which
// picks its 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "logging/util/regex.h"

#include <pcre2.h>

#include "platform/engine/base/errors.h"

namespace tarnlog {

namespace {
// Generous for the short category names and file names we search, small enough
// to end a catastrophic backtrack quickly.
constexpr uint32_t kMatchLimit = 100000;
// Bounds nested backtracking in the interpreter; JIT matching ignores it and relies on the match
// limit.
constexpr uint32_t kDepthLimit = 1000;
}  // namespace

struct Regex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  // Either pointer can be null: when compilation fails the constructor throws, and this runs with
  // no code and no context.
  ~Impl() {
    if (context) pcre2_match_context_free(context);
    if (code) pcre2_code_free(code);
  }
};

Regex::Regex(std::string_view pattern) : pattern_(pattern), impl_(std::make_unique<Impl>()) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // PCRE2_MATCH_INVALID_UTF lets a subject with broken UTF-8 be searched instead of failing with
  // an error.
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF,
                              &error_code, &error_offset, nullptr);
  if (!impl_->code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(error_code, buffer, sizeof buffer);
    throw engine::ArgumentError("parsing \"" + pattern_ + "\" - " + reinterpret_cast<const char*>(buffer) +
                                " at offset " + std::to_string(error_offset));
  }
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
  impl_->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(impl_->context, kMatchLimit);
  pcre2_set_depth_limit(impl_->context, kDepthLimit);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Regex::~Regex() = default;

bool Regex::Search(std::string_view subject) const {
  // The whole-match slot is all a yes-or-no search needs; one per thread, so a
  // search on the log path allocates nothing. A result of 0 means "matched,
  // more groups than slots".
  struct MatchData {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~MatchData() {
      if (data) pcre2_match_data_free(data);
    }
  };
  thread_local MatchData slot;
  if (!slot.data) return false;
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                             slot.data, impl_->context);
  // Negative results cover both no match and errors such as a reached limit.
  return rc >= 0;
}

bool Regex::Search(std::string_view subject, std::vector<Group>& groups) const {
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  if (!data) return false;
  int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data,
                       impl_->context);
  groups.clear();
  if (rc > 0) {
    uint32_t count = pcre2_get_ovector_count(data);
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    groups.resize(count);
    // rc is one more than the highest group that took part. For "(a)|(b)" on "a", rc is 2 and
    // count 3, so groups[2] keeps its unmatched default; on "b", rc is 3 and group 1 is skipped as
    // unset.
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(rc); ++i) {
      if (ovector[2 * i] == PCRE2_UNSET) continue;
      groups[i].matched = true;
      // A view into the subject, not a copy: the caller must keep the subject's bytes alive while
      // using the groups.
      groups[i].text = subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]);
    }
  }
  pcre2_match_data_free(data);
  return rc > 0;
}

std::string Regex::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    switch (c) {
      case '\\': case '^': case '$': case '.': case '|': case '?': case '*': case '+':
      case '(': case ')': case '[': case ']': case '{': case '}': case '-': case '#':
        out.push_back('\\');
        [[fallthrough]];
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace tarnlog

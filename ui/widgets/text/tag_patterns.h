#pragma once
// The markup's lexical patterns, matched over well-formed UTF-8:
//   opening tag          "<(\w+)((=(.+?))?(/>| |>))?"
//   opening or end tag   the same, or "</(\w+)>"
//   parameter name       "\G[ ]*(\w+)=" (anchored where the match starts)
// with \w = letters, non-spacing marks, decimal digits and connector
// punctuation in the Unicode sense, and "." anything but a line feed. Text
// around ASCII names is matched by hand; wherever a name touches a byte
// beyond ASCII the compiled regular expressions (PCRE2, JIT) decide. The
// pattern forms are kept too, as the reference the tests compare against.
// Main thread only (the compiled patterns share their match data).

#include <cstddef>
#include <string_view>

namespace LanternbrookUI::text {

struct TagMatch {
  size_t begin = 0;  // the "<"
  size_t end = 0;    // just after the match
  bool end_tag = false;  // "</name>"; name_* then hold its name
  size_t name_begin = 0, name_end = 0;
  bool has_value = false;
  size_t value_begin = 0, value_end = 0;
  bool has_terminator = false;  // "/>", " " or ">" after the name or the value
  size_t terminator = 0;        // where it starts
};

// The leftmost match at or after `from` of the opening-tag pattern, or with
// `or_end` of the opening-or-end-tag pattern.
bool FindTag(std::string_view text, size_t from, bool or_end, TagMatch& m);
// The parameter-name pattern at `at`: the name's range and the match's end.
bool MatchParamName(std::string_view text, size_t at, size_t& name_begin, size_t& name_end, size_t& end);

// The same, through the regular expressions alone.
bool FindTagByPattern(std::string_view text, size_t from, bool or_end, TagMatch& m);
bool MatchParamNameByPattern(std::string_view text, size_t at, size_t& name_begin, size_t& name_end, size_t& end);

}  // namespace LanternbrookUI::text

#pragma once
// Regular expressions from configuration files, on PCRE2 with a match limit so
// that a hostile pattern cannot stall a logging thread. Compiled patterns are
// immutable and safe to share between threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnlog {

class Regex {
 public:
  // One capture group of a match: empty when the group took no part.
  struct Group {
    bool matched = false;
    std::string_view text;
  };

  // Compiles a pattern; throws engine::ArgumentError naming the pattern and the reason.
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  const std::string& Pattern() const { return pattern_; }

  // True when the pattern is found anywhere in the subject (unanchored search).
  // A search that hits the match limit counts as no match.
  bool Search(std::string_view subject) const;

  // Searches the subject; on a match fills groups (index 0 the whole match) and returns true.
  bool Search(std::string_view subject, std::vector<Group>& groups) const;

  // Escapes every character that has a meaning in a pattern.
  static std::string Escape(std::string_view text);

 private:
  struct Impl;
  std::string pattern_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnlog

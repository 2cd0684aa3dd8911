#pragma once
// CSVDecoder: the quote-aware record and field reader of the string tables.
// A record ends at a line break outside double quotes; the run of line breaks
// after it is skipped (blank lines vanish). In a field, a double quote enters
// or leaves quotes and is dropped, two inside quotes are one literal quote, and
// commas outside quotes end the field; fields are not trimmed. The quote state
// is shared by splitting and field decoding, so an unbalanced quote carries
// into the splitting of the rest of the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ULocalization {

class CSVDecoder {
 public:
  explicit CSVDecoder(std::string content) : _content(std::move(content)) {}

  // The next record's fields, or nullopt after the last record.
  std::optional<std::vector<std::string>> ReadLine();
  // The next record's fields into `words` (its strings are reused); false
  // after the last record, leaving `words` as it was.
  bool ReadLineNoAlloc(std::vector<std::string>& words);
  // Every remaining record.
  std::vector<std::vector<std::string>> Decode();
  // How far the reading is, 0 to 1, counted in bytes of the text (1 for an empty text).
  float progress() const;

  int32_t lineIndex() const { return _lineIndex; }

 private:
  bool NextRecord();
  void DecodeFields(std::vector<std::string>& words);

  std::string _content;
  int32_t _lineIndex = 0;
  size_t _nextLineStartIndex = 0;
  std::string_view _currentLine;
  size_t _charIndex = 0;
  bool _inQuote = false;
  std::vector<std::string> _words;
};

}  // namespace ULocalization

/*
 * Reads the text in two passes per record: NextRecord finds where the record ends, then
 * DecodeFields splits that stretch into fields. The three public readers run the pair in this
 * order and share one position, so mixing them carries on through the same text. The current line
 * is a view into the decoder's own text, not a copy.
 */
#include "l10n/csv_decoder.h"

namespace ULocalization {

bool CSVDecoder::NextRecord() {
  const size_t size = _content.size();
  if (_nextLineStartIndex >= size) return false;
  const size_t start = _nextLineStartIndex;
  size_t i = start;
  for (; i < size; ++i) {
    const char c = _content[i];
    if (c == '"') {
      // A doubled quote flips the state twice and cancels out, which keeps this scan in step with
      // DecodeFields.
      _inQuote = !_inQuote;
    } else if ((c == '\r' || c == '\n') && !_inQuote) {
      break;
    }
  }
  _currentLine = std::string_view(_content).substr(start, i - start);
  while (i < size && (_content[i] == '\r' || _content[i] == '\n')) ++i;
  _nextLineStartIndex = i;
  ++_lineIndex;
  return true;
}

// For example, the line a,"b,c""d" gives two fields: a and b,c"d.
void CSVDecoder::DecodeFields(std::vector<std::string>& words) {
  _charIndex = 0;
  // NextRecord leaves this set when the text ends inside quotes.
  _inQuote = false;
  size_t count = 0;
  auto next_word = [&]() -> std::string& {
    if (count == words.size()) words.emplace_back();
    std::string& w = words[count];
    w.clear();
    return w;
  };
  std::string* word = &next_word();
  const std::string_view line = _currentLine;
  while (_charIndex < line.size()) {
    const char c = line[_charIndex];
    if (_inQuote) {
      if (c == '"') {
        if (_charIndex + 1 < line.size() && line[_charIndex + 1] == '"') {
          word->push_back('"');
          _charIndex += 2;
          continue;
        }
        _inQuote = false;
      } else {
        word->push_back(c);
      }
    } else if (c == '"') {
      _inQuote = true;
    } else if (c == ',') {
      ++count;
      // Adding a word can move the strings of the vector, so the pointer is taken afresh.
      word = &next_word();
    } else {
      word->push_back(c);
    }
    ++_charIndex;
  }
  ++count;
  // Drops words left over from a longer earlier record.
  words.resize(count);
  _charIndex = 0;  // between records there is no position inside one
}

std::optional<std::vector<std::string>> CSVDecoder::ReadLine() {
  if (!NextRecord()) return std::nullopt;
  DecodeFields(_words);
  return _words;
}

bool CSVDecoder::ReadLineNoAlloc(std::vector<std::string>& words) {
  if (!NextRecord()) return false;
  DecodeFields(words);
  return true;
}

std::vector<std::vector<std::string>> CSVDecoder::Decode() {
  std::vector<std::vector<std::string>> records;
  while (NextRecord()) {
    DecodeFields(_words);
    records.push_back(_words);
  }
  return records;
}

float CSVDecoder::progress() const {
  if (_content.empty()) return 1.0f;
  const double done = static_cast<double>(_nextLineStartIndex + _charIndex) / static_cast<double>(_content.size());
  return static_cast<float>(done > 1.0 ? 1.0 : done);
}

}  // namespace ULocalization

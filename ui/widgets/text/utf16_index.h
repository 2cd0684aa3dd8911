#pragma once
// Character positions of UTF-8 text counted in UTF-16 code units, the unit the
// tag positions are given in. A malformed byte counts as one unit (it would
// decode to one U+FFFD).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace LanternbrookUI::text {

// Bytes of the well-formed UTF-8 sequence at s[0], or 0 when it is malformed.
size_t Utf8SequenceLength(const unsigned char* s, size_t available);

// Appends bytes with every malformed UTF-8 byte replaced by U+FFFD.
void AppendWellFormed(std::string& out, std::string_view bytes);
// The text itself when it is well-formed UTF-8; otherwise a repaired copy
// (each malformed byte as U+FFFD, one unit either way) made in `storage`.
std::string_view WellFormed(std::string_view text, std::string& storage);

// UTF-16 units of a UTF-8 text.
int32_t Utf16Length(std::string_view utf8);

// Walks one text forwards, converting between byte offsets and UTF-16 unit
// offsets in time linear in the distance travelled. Asking for a position
// before the last one starts over from the beginning.
class Utf16Cursor {
 public:
  explicit Utf16Cursor(std::string_view text) : text_(text) {}

  // The unit offset of a byte offset (a byte inside a sequence counts from the sequence's start).
  int32_t UnitsAt(size_t byte);
  // The byte offset of a unit offset, clamped to the text; a unit offset inside a
  // surrogate pair goes to the end of that character.
  size_t ByteAt(int64_t units);
  // Moves to a position known from elsewhere: `byte` (clamped to the text)
  // holds `units` units before it.
  void Seek(size_t byte, int32_t units) {
    byte_ = byte < text_.size() ? byte : text_.size();
    units_ = units;
  }

 private:
  size_t Step() const;  // bytes of the character at byte_
  std::string_view text_;
  size_t byte_ = 0;
  int32_t units_ = 0;
};

}  // namespace LanternbrookUI::text

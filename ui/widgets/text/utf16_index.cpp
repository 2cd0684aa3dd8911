/*
 * Checks UTF-8 and converts between byte offsets and UTF-16 unit offsets by measuring sequences,
 * without building a UTF-16 string. One length check decides what counts as a character, and
 * repair, counting and the cursor all advance by its answer, treating a byte it rejects as one
 * unit. Because they share that rule, unit offsets agree between a text and its repaired copy,
 * while byte offsets may not.
 */
#include "ui/widgets/text/utf16_index.h"

#include <cstring>

namespace LanternbrookUI::text {

namespace {

// True when the eight bytes at s are all ASCII.
inline bool Ascii8(const unsigned char* s) {
  uint64_t w;
  // Copying through memcpy allows any alignment of s; the mask is the same in each byte, so byte
  // order does not matter.
  std::memcpy(&w, s, sizeof w);
  return (w & 0x8080808080808080ull) == 0;
}

}  // namespace

// Reads s[0] before looking at available, so the caller must have at least one byte.
size_t Utf8SequenceLength(const unsigned char* s, size_t available) {
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  size_t n;
  // Bounds for the second byte, narrowed for some lead bytes: E0 and F0 exclude overlong forms, F4
  // excludes values above U+10FFFF. E0 80 80 thus gives 0.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (available < n) return 0;
  if (s[1] < lo || s[1] > hi) return 0;
  for (size_t i = 2; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

void AppendWellFormed(std::string& out, std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t run = 0;  // start of the pending run of good bytes
  for (size_t i = 0; i < bytes.size();) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t len = Utf8SequenceLength(s + i, bytes.size() - i);
    if (len != 0) {
      i += len;
      continue;
    }
    out.append(bytes.substr(run, i - run));
    out += "\xEF\xBF\xBD";
    // Skips one byte, not a whole broken sequence: a lone E2 82 yields two U+FFFD.
    run = ++i;
  }
  out.append(bytes.substr(run));
}

std::string_view WellFormed(std::string_view text, std::string& storage) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    if (n - i >= 8 && Ascii8(s + i)) {
      i += 8;
      continue;
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t len = Utf8SequenceLength(s + i, n - i);
    if (len == 0) {
      // Storage is emptied before text is read, so text must not point into it.
      storage.clear();
      storage.reserve(n + 16);
      AppendWellFormed(storage, text);
      return storage;
    }
    i += len;
  }
  return text;
}

int32_t Utf16Length(std::string_view utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  int32_t units = 0;
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      ++i;
      ++units;
      continue;
    }
    const size_t len = Utf8SequenceLength(s + i, n - i);
    if (len == 0) {
      ++i;
      ++units;
    } else {
      i += len;
      // Four-byte sequences lie above U+FFFF and need a surrogate pair.
      units += len == 4 ? 2 : 1;
    }
  }
  return units;
}

size_t Utf16Cursor::Step() const {
  const auto* s = reinterpret_cast<const unsigned char*>(text_.data()) + byte_;
  const size_t len = Utf8SequenceLength(s, text_.size() - byte_);
  return len == 0 ? 1 : len;
}

int32_t Utf16Cursor::UnitsAt(size_t byte) {
  if (byte > text_.size()) byte = text_.size();
  if (byte < byte_) byte_ = 0, units_ = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
  while (byte_ < byte) {
    // The eight-byte step is taken only when it cannot pass the target.
    if (byte - byte_ >= 8 && Ascii8(s + byte_)) {
      byte_ += 8;
      units_ += 8;
      continue;
    }
    if (s[byte_] < 0x80) {
      ++byte_;
      ++units_;
      continue;
    }
    const size_t len = Step();
    if (byte_ + len > byte) break;  // inside a sequence: count from its start
    byte_ += len;
    units_ += len == 4 ? 2 : 1;
  }
  return units_;
}

size_t Utf16Cursor::ByteAt(int64_t units) {
  if (units <= 0) return 0;
  // A target inside a pair leaves units_ beyond it: ByteAt(1) on one four-byte character returns 4
  // with units_ at 2, so asking again restarts here.
  if (units < units_) byte_ = 0, units_ = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
  while (units_ < units && byte_ < text_.size()) {
    if (units - units_ >= 8 && text_.size() - byte_ >= 8 && Ascii8(s + byte_)) {
      byte_ += 8;
      units_ += 8;
      continue;
    }
    const size_t len = Step();
    byte_ += len;
    units_ += len == 4 ? 2 : 1;
  }
  return byte_;
}

}  // namespace LanternbrookUI::text

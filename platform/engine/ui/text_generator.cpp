/*
 * Turns UTF-8 text with optional rich-text tags into positioned characters, lines and a quad mesh.
 * Layout() runs the steps in a fixed order: Decode() writes one unit per UTF-16 code unit,
 * BreakLines() groups the units into lines, and Place() anchors the lines and fills the records;
 * best fit repeats the first two at falling sizes beforehand. The steps pass data through member
 * vectors, where index k means the same code unit in units, characters and extras. A new layout,
 * also one run for a preferred size, replaces the last result, which is what FillVertices() draws.
 */
#include "platform/engine/ui/text_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/reflection/engine_types.h"
#include "platform/engine/reflection/type_builder.h"

namespace engine {

namespace {

// The two add up to 1, so a glyph box is exactly its size tall. Place() goes from a line's top
// down to the baseline with kAscent and FillVertices() goes back up with it, so both must use the
// same value.
constexpr float kAscent = 0.8f;
constexpr float kDescent = 0.2f;
constexpr float kFit = 0.001f;  // slack for float sums when testing a fit
constexpr size_t kMaxTag = 1024;  // a "tag" of more than kMaxTag + 1 characters is text
// Doubles as the mark for "no colour tag": Decode() gives it to characters outside every tag, and
// Tint() compares against it.
constexpr Color32 kWhite32{255, 255, 255, 255};

// UTF-8 to code points; malformed bytes read as U+FFFD.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    int len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The length test comes first, so a sequence cut off by the end of the string never reads past
    // it.
    bool ok = i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed per sequence length, which rejects overlong forms: C0 80 decodes
    // to 0, below 0x80, so it is malformed. After a failure only one byte is skipped, so those two
    // bytes give two U+FFFD and decoding picks up again at the next valid lead byte.
    const uint32_t mins[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < mins[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

int Utf16Units(uint32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// Writes `out` only on success; the quad branch of Decode() relies on that to keep its defaults.
// The copy gives strtof the terminating zero a string_view lacks, and the end check rejects
// trailing characters, so "12a" fails.
bool ParseNumber(std::string_view v, float& out) {
  if (v.empty() || v.size() > 32) return false;
  std::string tmp(v);
  char* end = nullptr;
  const float f = std::strtof(tmp.c_str(), &end);
  if (end != tmp.c_str() + tmp.size() || !std::isfinite(f)) return false;
  out = f;
  return true;
}

// The value of `key=` inside a quad tag's attributes ("" when absent).
std::string_view Attribute(std::string_view body, std::string_view key) {
  size_t pos = 0;
  while ((pos = body.find(key, pos)) != std::string_view::npos) {
    // A match counts only at the start of a word and directly before '=', so looking for "size"
    // does not stop inside a longer attribute name that ends in it.
    const bool starts = pos == 0 || body[pos - 1] == ' ';
    const size_t eq = pos + key.size();
    if (starts && eq < body.size() && body[eq] == '=') {
      size_t end = body.find(' ', eq + 1);
      if (end == std::string_view::npos) end = body.size();
      std::string_view v = body.substr(eq + 1, end - eq - 1);
      // The slash goes before the quotes, because in `width="2"/` it hides the closing quote:
      // first `"2"`, then `2`.
      if (!v.empty() && v.back() == '/') v.remove_suffix(1);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return v;
    }
    pos = eq;
  }
  return {};
}

}  // namespace

// Encodes without checking the value, so surrogates and values above 0x10FFFF must be kept out by
// the caller; DecodeUtf8() has already replaced them. Example: U+20AC takes the three-byte branch
// and gives E2 82 AC.
void text_detail::AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

using text_detail::AppendUtf8;

// A tag value without one pair of surrounding quotes.
std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name, optionally quoted.
bool ParseColor(std::string_view v, Color32& out) {
  v = Unquoted(v);
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    const size_t n = v.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    // Alpha starts at 255 and is overwritten only when the input has a fourth channel (4 or 8
    // digits).
    uint8_t ch[4] = {0, 0, 0, 255};
    const size_t per = n <= 4 ? 1 : 2;
    for (size_t k = 0; k < n / per; ++k) {
      int value = 0;
      for (size_t d = 0; d < per; ++d) {
        const int h = HexDigit(v[k * per + d]);
        if (h < 0) return false;
        value = value * 16 + h;
      }
      // Multiplying by 17 doubles a single hex digit: 'a' is 10, and 10 * 17 = 170 = 0xAA.
      ch[k] = static_cast<uint8_t>(per == 1 ? value * 17 : value);
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  struct Named {
    std::string_view name;
    uint32_t rgb;
  };
  static constexpr Named kNames[] = {
      {"aqua", 0x00FFFF},  {"black", 0x000000}, {"blue", 0x0000FF},      {"brown", 0xA52A2A},
      {"cyan", 0x00FFFF},  {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080},
      {"green", 0x008000}, {"grey", 0x808080},  {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
      {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
      {"orange", 0xFFA500}, {"purple", 0x800080}, {"red", 0xFF0000},     {"silver", 0xC0C0C0},
      {"teal", 0x008080},  {"white", 0xFFFFFF}, {"yellow", 0xFFFF00},
  };
  for (const Named& n : kNames) {
    if (n.name == v) {
      out = {static_cast<uint8_t>(n.rgb >> 16), static_cast<uint8_t>((n.rgb >> 8) & 0xFF),
             static_cast<uint8_t>(n.rgb & 0xFF), 255};
      return true;
    }
  }
  return false;
}

// A length: a number, "Npx" (the same) or "Nem" (N times the size `em`).
bool ParseLength(std::string_view v, float em, float& out) {
  v = Unquoted(v);
  float scale = 1.0f;
  // The size test wants at least one character before the suffix, so a bare "em" goes to
  // ParseNumber() and fails there. With em = 20, "1.5em" gives 30.
  if (v.size() > 2 && v.substr(v.size() - 2) == "em") {
    scale = em;
    v.remove_suffix(2);
  } else if (v.size() > 2 && v.substr(v.size() - 2) == "px") {
    v.remove_suffix(2);
  }
  float f = 0.0f;
  if (!ParseNumber(v, f)) return false;
  out = f * scale;
  // A product that overflows to infinity fails here although `out` has been written, so callers
  // must go by the return value.
  return std::isfinite(out);
}

}  // namespace

Color32 text_detail::Tint(Color32 tag, Color32 graphic) {
  // Returning early keeps the graphic's colour bit for bit instead of sending it through float and
  // back. The comparison includes alpha, so a half-transparent white tag is still multiplied.
  if (tag == kWhite32) return graphic;
  return (Color(tag) * Color(graphic)).ToColor32();
}

// Rebuilds units_ and links_ for one base size. Since each code point adds as many units as it has
// UTF-16 units, an index into units_ is also the UTF-16 index in the source. Tags stay in the list
// as markup units so that this holds.
void TextGenerator::Decode(std::string_view text, const TextGenerationSettings& s, float size) {
  // The scratch buffers keep their capacity between calls and are separate per thread. They also
  // keep their old contents, so each has to be cleared before use.
  static thread_local std::vector<uint32_t> cps;
  DecodeUtf8(text, cps);
  units_.clear();
  links_.clear();
  static thread_local std::vector<float> sizes;  // the <size=> stack
  static thread_local std::vector<Color32> colors;  // the <color=> stack
  sizes.clear();
  colors.clear();
  // An index into links_, not a pointer, because push_back may move the elements.
  int open_link = -1;
  auto current = [&] { return sizes.empty() ? size : sizes.back(); };
  auto current_color = [&] { return colors.empty() ? kWhite32 : colors.back(); };
  for (size_t i = 0; i < cps.size(); ++i) {
    const uint32_t cp = cps[i];
    if (s.richText && cp == '<') {
      // A tag: up to '>' within a bound, never across another '<'.
      size_t j = i + 1;
      static thread_local std::string body;
      body.clear();
      while (j < cps.size() && cps[j] != '>' && cps[j] != '<' && j - i < kMaxTag) {
        AppendUtf8(body, cps[j]);
        ++j;
      }
      if (j < cps.size() && cps[j] == '>') {
        std::string_view b = body;
        bool tag = false;
        float quad_width = 0.0f, quad_size = 0.0f, space = 0.0f;
        float number = 0.0f;
        Color32 color;
        enum { kNone, kLinkOpen, kLinkClose } link_tag = kNone;
        // Tag names are matched exactly and in lower case. These change no size, colour or width;
        // they only become markup.
        if (b == "b" || b == "i" || b == "/b" || b == "/i" || b == "/material") {
          tag = true;
        } else if (b == "/color") {
          tag = true;
          if (!colors.empty()) colors.pop_back();
        } else if (b == "/size") {
          tag = true;
          if (!sizes.empty()) sizes.pop_back();
        } else if (b.rfind("color=", 0) == 0 && ParseColor(b.substr(6), color)) {
          tag = true;
          colors.push_back(color);
        } else if (b.rfind("material=", 0) == 0 && ParseNumber(b.substr(9), number)) {
          tag = true;
        } else if (b.rfind("size=", 0) == 0 && ParseNumber(b.substr(5), number) && number >= 0.0f) {
          tag = true;
          sizes.push_back(number);
        } else if (b.rfind("quad", 0) == 0 && (b.size() == 4 || b[4] == ' ' || b[4] == '/')) {
          tag = true;
          // Both defaults survive a missing or unreadable attribute. In 20-unit text, <quad
          // width=1.5/> takes size 20 from the text and gets width 30.
          float qs = current(), qw = 1.0f;
          ParseNumber(Attribute(b, "size"), qs);
          ParseNumber(Attribute(b, "width"), qw);
          quad_size = std::max(0.0f, qs);
          quad_width = std::max(0.0f, quad_size * qw);
        } else if (s.linkAndSpaceTags && b.rfind("space=", 0) == 0 && ParseLength(b.substr(6), current(), space)) {
          tag = true;
          space = std::max(0.0f, space);
        } else if (s.linkAndSpaceTags && b.rfind("link=", 0) == 0) {
          tag = true;
          link_tag = kLinkOpen;
        } else if (s.linkAndSpaceTags && b == "/link") {
          tag = true;
          link_tag = kLinkClose;
        }
        if (tag) {
          // Read after the stacks have changed, so an opening <size=40> already carries 40 on its
          // own units and raises its line even with no text inside, while </size> carries the
          // restored size.
          const float sz = current();
          const int first_index = static_cast<int>(units_.size());
          for (size_t k = i; k <= j; ++k) {
            for (int u = 0; u < Utf16Units(cps[k]); ++u) {
              // Markup units leave `space` and `newline` false, so a blank or line break inside a
              // tag never breaks a line.
              Unit unit;
              unit.cp = u == 0 ? cps[k] : 0;
              unit.size = sz;
              unit.line_size = sz;
              unit.markup = true;
              units_.push_back(unit);
            }
          }
          if (link_tag != kNone && open_link >= 0) {
            // A closer ends the open link after its '>'; another opener ends it before its '<'.
            TextLinkSpan& l = links_[static_cast<size_t>(open_link)];
            l.contentEnd = first_index;
            l.markupEnd = link_tag == kLinkClose ? static_cast<int>(units_.size()) : first_index;
            open_link = -1;
          }
          if (link_tag == kLinkOpen) {
            // Runs after any open link has been ended, so links never overlap. In
            // "a<link=x>bc</link>d" the opener fills units 1 to 8 and the closer 11 to 17, giving
            // markupStart 1, contentStart 9, contentEnd 11 and markupEnd 18.
            TextLinkSpan l;
            l.markupStart = first_index;
            l.contentStart = static_cast<int>(units_.size());
            l.id = Unquoted(b.substr(5));
            links_.push_back(std::move(l));
            open_link = static_cast<int>(links_.size()) - 1;
          }
          if (quad_size > 0.0f || quad_width > 0.0f) {
            // Only the '<' unit takes the quad's size. The tag's other units keep the surrounding
            // size, so a quad smaller than the text does not lower the line.
            Unit& first = units_[static_cast<size_t>(first_index)];
            first.width = quad_width;
            first.line_size = quad_size;
          }
          if (space > 0.0f) units_[static_cast<size_t>(first_index)].width = space;
          // Jumps to the '>'; the loop's own increment then steps past it.
          i = j;
          continue;
        }
      }
    }
    // Ordinary characters arrive here, and so does a '<' that opens no known tag. Only that '<' is
    // consumed, and the characters after it are scanned afresh, so in "<<b>" the second '<' still
    // starts a tag.
    Unit unit;
    unit.cp = cp;
    unit.size = current();
    unit.line_size = unit.size;
    unit.color = current_color();
    unit.link = open_link;
    unit.newline = cp == '\n';
    unit.space = cp == ' ' || cp == '\t';
    if (cp != '\n' && cp != '\r') unit.width = Advance(cp, unit.size);
    units_.push_back(unit);
    if (cp >= 0x10000) {
      // The second unit of a pair copies size, colour and link but has no width, so the advance is
      // counted once.
      Unit low = unit;
      low.cp = 0;
      low.width = 0.0f;
      low.low = true;
      units_.push_back(low);
    }
  }
  if (open_link >= 0) {
    TextLinkSpan& l = links_[static_cast<size_t>(open_link)];
    l.contentEnd = static_cast<int>(units_.size());
    l.markupEnd = l.contentEnd;
  }
}

// Collects the start index of each line first, then measures every line from one start to the
// next. It also sets word_broken_, which Fits() reads, so Fits() is valid only for the latest
// call.
void TextGenerator::BreakLines(float width, float line_spacing) {
  lines_.clear();
  line_sizes_.clear();
  line_widths_.clear();
  word_broken_ = false;
  static thread_local std::vector<int> starts;
  starts.clear();
  if (!units_.empty()) starts.push_back(0);
  int line_start = 0, last_space = -1;
  float x = 0.0f;
  const int n = static_cast<int>(units_.size());
  for (int i = 0; i < n; ++i) {
    const Unit& u = units_[i];
    if (u.newline) {
      if (i + 1 <= n) starts.push_back(i + 1);
      line_start = i + 1;
      last_space = -1;
      x = 0.0f;
      continue;
    }
    // Spaces may hang past the width; the next character with a width causes the break. A unit
    // that opens its line stays there even if it is wider than the line.
    if (width > 0.0f && !u.space && u.width > 0.0f && x + u.width > width + kFit && i > line_start) {
      int next = i;
      if (last_space >= line_start)
        next = last_space + 1;
      else
        word_broken_ = true;
      x = 0.0f;
      // The units from `next` up to i move to the new line, so their widths are its starting x. At
      // size 20 and width 50, "ab cde" overflows at 'e' (50 + 10); the new line starts at 'c' with
      // x = 20.
      for (int k = next; k < i; ++k) x += units_[k].width;
      starts.push_back(next);
      line_start = next;
      last_space = -1;
    }
    if (u.space) last_space = i;
    x += u.width;
  }
  for (size_t l = 0; l < starts.size(); ++l) {
    const int a = starts[l];
    const int b = l + 1 < starts.size() ? starts[l + 1] : n;
    float size = 0.0f, w = 0.0f, trimmed = 0.0f;
    for (int k = a; k < b; ++k) {
      size = std::max(size, units_[k].line_size);
      w += units_[k].width;
      // `trimmed` follows the running width only at units that are not spaces and have a width, so
      // it stops before trailing spaces: "ab  " at size 20 has w = 40 but trimmed = 20.
      if (!units_[k].space && !units_[k].newline && units_[k].width > 0.0f) trimmed = w;
    }
    UILineInfo info;
    info.startCharIdx = a;
    lines_.push_back(info);
    line_sizes_.push_back(size);
    line_widths_.push_back(trimmed);
  }
  for (size_t l = 0; l < lines_.size(); ++l) {
    // Layout sums heightF; the rounded `height` is never added up, so rounding errors do not build
    // up over many lines.
    lines_[l].heightF = line_sizes_[l] * line_spacing;
    lines_[l].height = static_cast<int>(std::lround(lines_[l].heightF));
    lines_[l].ascender = kAscent * line_sizes_[l];
    lines_[l].descender = -kDescent * line_sizes_[l];
  }
}

void TextGenerator::Place(const TextGenerationSettings& s) {
  const Vector2 ext = s.generationExtents;
  // Puts the pivot at (0, 0): extents of 100 x 40 with pivot (0.5, 0.5) run from (-50, -20) to
  // (50, 20).
  extents_ = {-s.pivot.x * ext.x, -s.pivot.y * ext.y, ext.x, ext.y};
  size_t kept = lines_.size();
  float total = 0.0f;
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    kept = 0;
    for (const UILineInfo& l : lines_) {
      // Stops at the first line that does not fit, so a shorter line further down is not kept
      // either.
      if (total + l.heightF > ext.y + kFit) break;
      total += l.heightF;
      ++kept;
    }
  } else {
    for (const UILineInfo& l : lines_) total += l.heightF;
  }
  const int anchor = static_cast<int>(s.textAnchor);
  // Relies on the anchor values running row by row, three to a row: 5 gives h = 2 (right) and v =
  // 1 (middle).
  const int h = anchor % 3, v = anchor / 3;
  const float y_max = extents_.y + extents_.height;
  float top = y_max;
  // `total` covers the kept lines only, so truncated text is centred by what remains. With y_max
  // 20, height 40 and total 30, the top lies at 15.
  if (v == 1) top = y_max - (ext.y - total) * 0.5f;
  if (v == 2) top = extents_.y + total;
  chars_.assign(units_.size(), UICharInfo{});
  extras_.assign(units_.size(), TextCharExtra{});
  // Dropped lines are placed too, below the kept ones, so every unit has a valid record.
  for (size_t l = 0; l < lines_.size(); ++l) {
    UILineInfo& line = lines_[l];
    line.topY = top;
    const float baseline = top - kAscent * line_sizes_[l];
    float x = extents_.x;
    if (h == 1) x = extents_.x + (ext.x - line_widths_[l]) * 0.5f;
    if (h == 2) x = extents_.x + ext.x - line_widths_[l];
    const int a = line.startCharIdx;
    const int b = l + 1 < lines_.size() ? lines_[l + 1].startCharIdx : static_cast<int>(units_.size());
    for (int k = a; k < b; ++k) {
      chars_[k].cursorPos = {x, top};
      chars_[k].charWidth = units_[k].width;
      TextCharExtra& e = extras_[k];
      e.size = units_[k].size;
      e.baseline = baseline;
      e.line = static_cast<int>(l);
      e.codePoint = units_[k].cp;
      e.color = units_[k].color;
      e.link = units_[k].link;
      e.markup = units_[k].markup;
      e.lowSurrogate = units_[k].low;
      x += units_[k].width;
    }
    top -= line.heightF;
  }
  // Must come before the resize, which removes the first dropped line whose start is read here.
  // all_lines_ is copied in between, once topY is set, and keeps matching line_sizes_ and
  // line_widths_, which are not shortened.
  visible_ = kept < lines_.size() ? lines_[kept].startCharIdx : static_cast<int>(units_.size());
  all_lines_ = lines_;
  lines_.resize(kept);
}

// Judges the last BreakLines() result by its full heights, before any truncation. The width test
// matters when wrapping is off, because a line can then be wider than the extents.
bool TextGenerator::Fits(const TextGenerationSettings& s) const {
  float total = 0.0f, widest = 0.0f;
  for (size_t l = 0; l < line_sizes_.size(); ++l) {
    total += line_sizes_[l] * s.lineSpacing;
    widest = std::max(widest, line_widths_[l]);
  }
  return !word_broken_ && total <= s.generationExtents.y + kFit && widest <= s.generationExtents.x + kFit;
}

void TextGenerator::Layout(std::string_view text, const TextGenerationSettings& s) {
  // BreakLines() takes a width of 0 as "no wrapping", so an empty rect is raised to kFit and still
  // wraps.
  const float wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(s.generationExtents.x, kFit) : 0.0f;
  float size = s.fontSizeF > 0.0f ? s.fontSizeF : static_cast<float>(s.fontSize);
  best_fit_size_ = static_cast<int>(size);
  if (s.resizeTextForBestFit) {
    const int lo = std::max(0, s.resizeTextMinSize);
    const int hi = std::max(lo, s.resizeTextMaxSize);
    best_fit_size_ = lo;
    // Going downwards makes the first size that fits the largest one. Each try decodes again,
    // because widths and "em" lengths depend on the size. A maximum below the minimum was raised
    // to it above, so at least one size is tried.
    for (int f = hi; f >= lo; --f) {
      Decode(text, s, static_cast<float>(f));
      BreakLines(wrap, s.lineSpacing);
      if (Fits(s)) {
        best_fit_size_ = f;
        break;
      }
    }
    size = static_cast<float>(best_fit_size_);
  }
  Decode(text, s, size);
  BreakLines(wrap, s.lineSpacing);
  Place(s);
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  if (!settings.font) {
    units_.clear();
    chars_.clear();
    lines_.clear();
    all_lines_.clear();
    extras_.clear();
    links_.clear();
    // With a count of 0, a later FillVertices() adds nothing.
    visible_ = 0;
    return false;
  }
  Layout(text, settings);
  return true;
}

// Lays the text out in this same object, so the records now describe the measurement; Populate()
// has to run again before FillVertices() if the real layout is to be drawn. With wrapping off,
// only '\n' starts a line.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  Layout(text, s);
  float widest = 0.0f;
  for (float w : line_widths_) widest = std::max(widest, w);
  return widest;
}

// Keeps the caller's horizontal mode and extents, since the wrap width decides how many lines
// there are. Vertical truncation must be off, or lines_ would lack the dropped lines and the sum
// would be too small. This also replaces the stored layout.
float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  Layout(text, s);
  float total = 0.0f;
  for (const UILineInfo& l : lines_) total += l.heightF;
  return total;
}

// Leaves fontSizeF at 0 and linkAndSpaceTags off, so the integer font size is used and link and
// space tags show as text. Without a rect transform the pivot stays at the centre.
TextGenerationSettings TextGenerator::GetGenerationSettings(const Text& text, Vector2 extents) {
  TextGenerationSettings s;
  s.font = Ref<Font>(text.font());
  s.color = text.color();
  s.fontSize = text.fontSize();
  s.lineSpacing = text.lineSpacing();
  s.richText = text.supportRichText();
  s.scaleFactor = text.pixelsPerUnit();
  s.fontStyle = text.fontStyle();
  s.textAnchor = text.alignment();
  s.alignByGeometry = text.alignByGeometry();
  s.resizeTextForBestFit = text.resizeTextForBestFit();
  s.resizeTextMinSize = text.resizeTextMinSize();
  s.resizeTextMaxSize = text.resizeTextMaxSize();
  s.verticalOverflow = text.verticalOverflow();
  s.horizontalOverflow = text.horizontalOverflow();
  s.generationExtents = extents;
  if (RectTransform* rt = text.rectTransform()) s.pivot = rt->Pivot();
  return s;
}

void TextGenerator::FillVertices(VertexHelper& vh, Color32 color) const {
  for (int i = 0; i < visible_; ++i) {
    const float x = chars_[i].cursorPos.x, w = chars_[i].charWidth;
    const float b = extras_[i].baseline, s = extras_[i].size;
    // Zero-width units shrink to a point on the baseline instead of being skipped, so every unit
    // has four vertices and six indices. At size 20 and baseline 4, a unit with a width spans y
    // from 20 down to 0.
    const float top = w > 0.0f ? b + kAscent * s : b;
    const float bottom = w > 0.0f ? b - kDescent * s : b;
    // The helper may already hold vertices, so the triangle indices count from its current end.
    const int start = vh.currentVertCount();
    const Color32 c = text_detail::Tint(extras_[i].color, color);
    vh.AddVert({x, top, 0.0f}, c, {0.0f, 1.0f});
    vh.AddVert({x + w, top, 0.0f}, c, {1.0f, 1.0f});
    vh.AddVert({x + w, bottom, 0.0f}, c, {1.0f, 0.0f});
    vh.AddVert({x, bottom, 0.0f}, c, {0.0f, 0.0f});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
  }
}

// The static local runs the builder once, on the first call, even with several threads; later
// calls return the same reference. The other RegisterType() methods here work alike.
const TypeInfo& UICharInfo::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<UICharInfo>("TarnEngine.UICharInfo")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("cursorPos", &UICharInfo::cursorPos)
        .Field("charWidth", &UICharInfo::charWidth)
        .Done();
  }();
  return t;
}

// heightF, ascender and descender are not registered, so they are reachable from C++ only through
// the struct itself.
const TypeInfo& UILineInfo::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<UILineInfo>("TarnEngine.UILineInfo")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("startCharIdx", &UILineInfo::startCharIdx)
        .Field("height", &UILineInfo::height)
        .Field("topY", &UILineInfo::topY)
        .Field("leading", &UILineInfo::leading)
        .Done();
  }();
  return t;
}

const TypeInfo& TextGenerationSettings::RegisterType() {
  detail::EnsureEngineTypes();
  static const TypeInfo& t = []() -> const TypeInfo& {
    return TypeBuilder<TextGenerationSettings>("TarnEngine.TextGenerationSettings")
        .Assembly(TypeRegistry::kEngineAssembly)
        .ValueType()
        .Field("fontSize", &TextGenerationSettings::fontSize)
        .Field("lineSpacing", &TextGenerationSettings::lineSpacing)
        .Field("richText", &TextGenerationSettings::richText)
        .Field("scaleFactor", &TextGenerationSettings::scaleFactor)
        .Field("textAnchor", &TextGenerationSettings::textAnchor)
        .Field("resizeTextForBestFit", &TextGenerationSettings::resizeTextForBestFit)
        .Field("resizeTextMinSize", &TextGenerationSettings::resizeTextMinSize)
        .Field("resizeTextMaxSize", &TextGenerationSettings::resizeTextMaxSize)
        .Field("verticalOverflow", &TextGenerationSettings::verticalOverflow)
        .Field("horizontalOverflow", &TextGenerationSettings::horizontalOverflow)
        .Field("generationExtents", &TextGenerationSettings::generationExtents)
        .Field("pivot", &TextGenerationSettings::pivot)
        .Done();
  }();
  return t;
}

}  // namespace engine

/*
 * Turns keys and values into a form-encoded body and reverses the escaping. WebForm::data passes
 * both halves of each field through EscapeURL, so a literal '&' or '=' inside them cannot be taken
 * for a separator. UnEscapeURL works on one piece of text and does no splitting.
 */
#include "platform/engine/web/web_form.h"

namespace engine {

namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string WebUtility::EscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    // Unsigned, so that the shift below gives a table index from 0 to 15: byte 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (KeptAsIs(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string WebUtility::UnEscapeURL(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string WebForm::data() const {
  std::string out;
  for (const auto& [key, value] : fields_) {
    // An earlier field has left at least its '=' in the output, so even an empty key and value get
    // their separator.
    if (!out.empty()) out += '&';
    out += WebUtility::EscapeURL(key);
    out += '=';
    out += WebUtility::EscapeURL(value);
  }
  return out;
}

}  // namespace engine

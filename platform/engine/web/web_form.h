#pragma once
// The engine's URL escaping and its form of fields for a POST.
//
// Escaping follows the form-encoding rule: letters, digits and "*-._" stay as they are,
// a blank becomes "+", every other byte of the UTF-8 text becomes "%XX" (upper-case hex).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class WebUtility {
 public:
  static std::string EscapeURL(std::string_view text);
  // The reverse: "+" is a blank, "%XX" a byte; a "%" not followed by two hex digits stays.
  static std::string UnEscapeURL(std::string_view text);
};

// Fields in the order of adding, sent as "key=value&..." (both escaped) with the
// content type "application/x-www-form-urlencoded".
class WebForm {
 public:
  static constexpr const char* kContentType = "application/x-www-form-urlencoded";

  void AddField(std::string key, std::string value) { fields_.emplace_back(std::move(key), std::move(value)); }
  void AddField(std::string key, int value) { AddField(std::move(key), std::to_string(value)); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  // The encoded body.
  std::string data() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace engine

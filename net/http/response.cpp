/*
 * Turns a finished web request, an error or a time-out into a Response, and an exception into the
 * text an AsyncResult carries. A web response takes its charset from the Content-Type header and
 * its body from the download buffer; an error status goes the same way and gets its error text
 * added last. The body stays raw bytes until contentString is first called. An unknown charset
 * therefore surfaces there, not while the response is being built.
 */
#include "net/http/response.h"

#include <algorithm>
#include <cctype>

#include "boot/data/text_encoding.h"
#include "core/async/async_errors.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/web/web_request.h"

namespace LB::Net {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The charset parameter of a Content-Type value; "" when it names none.
std::string CharsetOf(std::string_view type) {
  size_t at = type.find(';');
  while (at != std::string_view::npos) {
    std::string_view rest = type.substr(at + 1);
    const size_t next = rest.find(';');
    std::string_view param = Trim(rest.substr(0, next));
    const size_t eq = param.find('=');
    if (eq != std::string_view::npos && EqualsNoCase(Trim(param.substr(0, eq)), "charset")) {
      std::string_view value = Trim(param.substr(eq + 1));
      // Strips one pair of quotes, so "utf-8" in quotes gives utf-8; the size test keeps a lone
      // quote from counting as a pair.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    // next counts from at + 1, so it is shifted back to a position in type. In "text/html; a=b;
    // charset=utf-8" at is 9 and next is 4, which gives 14, the second semicolon.
    at = next == std::string_view::npos ? next : at + 1 + next;
  }
  return {};
}

// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not be null,
// as std::rethrow_exception requires.
std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "An unknown error occurred.";
  }
}

}  // namespace

std::shared_ptr<Response> Response::FromException(const std::exception_ptr& error) {
  return FromException(MessageOf(error));
}

std::shared_ptr<Response> Response::FromException(std::string message) {
  auto r = std::make_shared<Response>();
  r->error_ = std::move(message);
  return r;
}

std::shared_ptr<Response> Response::FromTimeout(int timeout) {
  auto r = std::make_shared<Response>();
  r->status_code_ = 408;
  r->error_ = "timeout in " + std::to_string(timeout) + " ms";
  return r;
}

std::shared_ptr<Response> Response::FromWebResponse(engine::WebRequest& request) {
  auto r = std::make_shared<Response>();
  r->status_code_ = static_cast<int>(request.responseCode());
  r->headers_ = request.GetResponseHeaders();
  r->content_type_ = request.GetResponseHeader("Content-Type");
  r->charset_ = r->content_type_ ? CharsetOf(*r->content_type_) : std::string();
  r->content_length_ = -1;
  if (auto length = request.GetResponseHeader("Content-Length")) {
    try {
      // std::stoll throws when there is no number or it does not fit, and the length is then -1,
      // as for a missing header. This is the header's figure, not the size of content_.
      r->content_length_ = std::stoll(*length);
    } catch (const std::exception&) {
      r->content_length_ = -1;
    }
  }
  if (engine::DownloadBuffer* buffer = request.downloadBuffer()) {
    r->content_ = buffer->TakeData();
  } else {
    // An empty body rather than none, so contentString decodes zero bytes instead of returning no
    // value.
    r->content_.emplace();
  }
  return r;
}

std::shared_ptr<Response> Response::FromWebException(engine::WebRequest& request, std::string error) {
  auto r = FromWebResponse(request);
  r->error_ = std::move(error);
  return r;
}

std::optional<std::string> Response::GetHeader(const std::string& key) const {
  for (const auto& [name, value] : headers_) {
    if (EqualsNoCase(name, key)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> Response::contentString() {
  if (_contentString) return _contentString;
  if (!content_) return std::nullopt;
  const std::string name = charset_ && !charset_->empty() ? *charset_ : "utf8";
  auto encoding = boot::text::FindEncoding(name);
  // Nothing is cached on this path, so later calls fail the same way; content() still gives the
  // raw bytes.
  if (!encoding) throw engine::ArgumentError("'" + name + "' is not a supported encoding name.", "name");
  _contentString = boot::text::Decode(*content_, *encoding);
  return _contentString;
}

AsyncResult::AsyncResult(std::exception_ptr error) : exception_(error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const VK::Async::AggregateError& aggregate) {
    // An aggregate with message "A" around an error with message "B" gives "A\nB\n"; without an
    // inner error it gives "A\n".
    text = aggregate.Message() + "\n";
    if (aggregate.InnerException()) text += MessageOf(aggregate.InnerException()) + "\n";
  } catch (...) {
    text = MessageOf(error);
  }
  _error = std::move(text);
}

}  // namespace LB::Net

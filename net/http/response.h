#pragma once
// The answer to an HttpRequests send: status, headers, character set and body.
// Made only by its makers; read-only afterwards apart from the decoded-text cache.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/base/value.h"

namespace engine {
class WebRequest;
}

namespace LB::Net {

class Response : public engine::HostObject {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Status 0, error = the error's message, empty headers.
  static std::shared_ptr<Response> FromException(const std::exception_ptr& error);
  static std::shared_ptr<Response> FromException(std::string message);
  // Status 408, error "timeout in {timeout} ms", empty headers.
  static std::shared_ptr<Response> FromTimeout(int timeout);
  // From a finished web request that has a response (its body is moved out of its buffer).
  static std::shared_ptr<Response> FromWebResponse(engine::WebRequest& request);
  // The same, with `error` set (an error status reported as a web error).
  static std::shared_ptr<Response> FromWebException(engine::WebRequest& request, std::string error);

  int statusCode() const { return status_code_; }
  const Headers& headers() const { return headers_; }
  const std::optional<std::string>& charset() const { return charset_; }
  int64_t contentLength() const { return content_length_; }
  const std::optional<std::string>& contentType() const { return content_type_; }
  const std::optional<std::vector<uint8_t>>& content() const { return content_; }
  const std::optional<std::string>& error() const { return error_; }

  // First header of that name, letter case ignored; none when absent.
  std::optional<std::string> GetHeader(const std::string& key) const;
  bool hasError() const { return error_ && !error_->empty(); }
  bool isStatusOK() const { return status_code_ == 200; }
  // The body decoded by charset ("utf8" when none or empty); none without a body. An unknown
  // charset fails with an argument error. The text is cached.
  std::optional<std::string> contentString();

 private:
  std::optional<std::string> _contentString;
  std::optional<std::string> charset_;
  int64_t content_length_ = -1;
  std::optional<std::string> content_type_;
  Headers headers_;
  std::optional<std::string> error_;
  std::optional<std::vector<uint8_t>> content_;
  int status_code_ = 0;
};

// The outcome handed to a callback: a response, or the error that ended the request.
class AsyncResult : public engine::HostObject {
 public:
  explicit AsyncResult(std::shared_ptr<Response> response) : response_(std::move(response)) {}
  // The error's message; an aggregate error's message is followed by a line break, then each
  // inner error's message and a line break.
  explicit AsyncResult(std::exception_ptr error);

  bool hasError() const { return _error.has_value(); }
  const std::optional<std::string>& error() const { return _error; }
  const std::exception_ptr& exception() const { return exception_; }
  const std::shared_ptr<Response>& response() const { return response_; }

 private:
  std::optional<std::string> _error;
  std::exception_ptr exception_;
  std::shared_ptr<Response> response_;
};

}  // namespace LB::Net

#pragma once
// The scripts' HTTP client: GET and POST with headers, a byte or JSON body and a
// time-out, answered by a Response, as a task or through a callback. Requests run
// on the engine's web request; results arrive on the main thread.
//
//   auto task = LB::Net::HttpRequests::GetAsync(url);      // a Task<std::shared_ptr<Response>>
//   LB::Net::HttpRequests::PostJsonAsync(url, json, [](std::shared_ptr<AsyncResult> r) { ... });
//
// Only http:// and https:// URLs are sent; others give a status-0 response.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "net/http/response.h"
#include "platform/engine/base/ordered_map.h"

namespace LB::Net {

enum class HttpMethod { GET = 0, POST = 1 };
const char* HttpMethodName(HttpMethod method);

class HttpRequests : public engine::HostObject {
 public:
  using HeaderMap = engine::OrderedMap<std::string, std::string>;
  using ResponseTask = VK::Async::Task<std::shared_ptr<Response>>;
  using Callback = std::function<void(std::shared_ptr<AsyncResult>)>;

  static constexpr const char* kFormContentType = "application/x-www-form-urlencoded;charset=utf-8";
  static constexpr const char* kJsonContentType = "application/json;charset=utf-8";
  static constexpr int kDefaultTimeout = 8000;
  // The body cap of every send (a setting; restored with every new Engine).
  static size_t MaxBodyBytes();
  static void SetMaxBodyBytes(size_t bytes);

  HttpRequests();

  HttpMethod method = HttpMethod::GET;
  std::string url;
  // Milliseconds; -1 waits without limit. Other negative values are refused when sent.
  int timeout = kDefaultTimeout;
  std::optional<std::vector<uint8_t>> body;

  std::optional<std::string> contentType() const;
  void setContentType(std::optional<std::string> type);
  // Adds or replaces a header. A CR or LF in the name or value, or an empty name, is refused
  // with an argument error.
  void SetHeader(const std::string& key, const std::string& value);
  std::optional<std::string> GetHeader(const std::string& key) const;
  const std::shared_ptr<HeaderMap>& headers() const { return _headers; }
  void SetJsonBody(const std::string& text);

  ResponseTask SendAsync();
  void SendAsync(Callback callback);

  static ResponseTask GetAsync(std::string url);
  static ResponseTask PostAsync(std::string url, std::vector<uint8_t> body);
  static ResponseTask PostAsync(std::string url, std::vector<uint8_t> body, std::shared_ptr<HeaderMap> header);
  static ResponseTask PostJsonAsync(std::string url, const std::string& json);
  static void GetAsync(std::string url, Callback callback);
  static void PostAsync(std::string url, std::vector<uint8_t> body, std::shared_ptr<HeaderMap> header,
                        Callback callback);
  static void PostJsonAsync(std::string url, const std::string& json, Callback callback);

 private:
  static void Deliver(ResponseTask task, Callback callback);
  std::shared_ptr<HeaderMap> _headers;
};

}  // namespace LB::Net

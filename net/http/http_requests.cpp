// GCC 12 reports a false "may be used uninitialized" on the task's final step when a
// coroutine's value is a shared_ptr moved out of its std::optional (release builds only).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "net/http/http_requests.h"

#include <algorithm>
#include <cctype>

#include "core/async/async_errors.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/web/web_request.h"

namespace LB::Net {

namespace {

using engine::WebRequest;

// Header names that are not copied as plain headers.
const char* const kSystemHeaders[] = {"Content-Type"};
constexpr int kRedirectLimit = 50;

bool IsSystemHeader(const std::string& name) {
  return std::any_of(std::begin(kSystemHeaders), std::end(kSystemHeaders), [&](const char* h) { return name == h; });
}

// An empty value means the engine's default cap. The reset hook sits in a static initialiser, so
// it is registered once, on the first call.
std::optional<size_t>& MaxBody() {
  static std::optional<size_t> max;
  static const int reset = engine::RegisterReset([] { max.reset(); });
  (void)reset;
  return max;
}

// The size test must come first, because std::equal reads prefix.size() characters of text without
// checking its end.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// What one send needs, copied at the call: the request object may change or go away meanwhile.
struct Snapshot {
  HttpMethod method;
  std::string url;
  int timeout;
  std::optional<std::vector<uint8_t>> body;
  HttpRequests::HeaderMap headers;
};

std::shared_ptr<WebRequest> MakeWebRequest(const Snapshot& s) {
  if (!StartsWithNoCase(s.url, "http://") && !StartsWithNoCase(s.url, "https://")) {
    if (s.url.find("://") == std::string::npos) {
      throw engine::Exception("Invalid URI: The format of the URI could not be determined.");
    }
    throw engine::NotSupportedError("The URI prefix is not recognized.");
  }
  auto req = WebRequest::Create(s.url, HttpMethodName(s.method));
  req->SetRedirectLimit(kRedirectLimit);
  // Only -1 skips this call: SendAsync refuses lower values and SendWithTimeout answers 0 before a
  // request is built.
  if (s.timeout > 0) req->SetTimeoutMilliseconds(s.timeout);
  if (const std::string* type = s.headers.Find("Content-Type")) req->SetRequestHeader("Content-Type", *type);
  for (const auto& [name, value] : s.headers) {
    if (!IsSystemHeader(name)) req->SetRequestHeader(name, value);
  }
  // A POST without a body uploads zero bytes; a body set on a GET request is not sent.
  if (s.method == HttpMethod::POST) {
    // No type of its own: the Content-Type header, when there is one, says it.
    req->SetUploadHandler(std::make_shared<engine::UploadRaw>(s.body.value_or(std::vector<uint8_t>{}), ""));
  }
  req->SetDownloadHandler(std::make_shared<engine::DownloadBuffer>(HttpRequests::MaxBodyBytes()));
  return req;
}

// ".NET-style" text of an error status: "The remote server returned an error: (404) Not Found."
std::string StatusErrorText(const WebRequest& req) {
  // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason is "Not Found". A line
  // with no second space leaves it empty, and the text then ends in "(404)."
  std::string reason;
  const std::string& line = req.statusLine();
  const size_t sp1 = line.find(' ');
  const size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 != std::string::npos) reason = line.substr(sp2 + 1);
  std::string text = "The remote server returned an error: (" + std::to_string(req.responseCode()) + ")";
  if (!reason.empty()) text += " " + reason;
  return text + ".";
}

// The response for a finished web request.
std::shared_ptr<Response> ResultOf(WebRequest& req, int timeout) {
  switch (req.result()) {
    case WebRequest::Result::Success:
      return Response::FromWebResponse(req);
    case WebRequest::Result::ProtocolError:
      // An error status still yields a Response with headers and body. If building it throws, the
      // aggregate leaves through AwaitRequest's task, and for callback users AsyncResult unfolds
      // its messages.
      try {
        return Response::FromWebException(req, StatusErrorText(req));
      } catch (...) {
        throw VK::Async::AggregateError(std::current_exception());
      }
    case WebRequest::Result::ConnectionError:
      // The time-out is recognised by this exact error text and becomes status 408; other
      // connection errors keep status 0.
      if (req.error() == "Request timeout") return Response::FromTimeout(timeout);
      return Response::FromException(req.error());
    default:
      return Response::FromException(req.error());
  }
}

// The shared pointers are taken by value so that the coroutine frame keeps both objects alive
// across the wait.
HttpRequests::ResponseTask AwaitRequest(std::shared_ptr<WebRequest> req, std::shared_ptr<engine::WebRequestOperation> op,
                                        int timeout) {
  VK::Async::TaskCompletionSource<void> done;
  op->AddCompleted([done](engine::AsyncOperation&) { done.TrySetResult(); });
  co_await done.Task();
  co_return ResultOf(*req, timeout);
}

// This must stay a plain function: s refers to a temporary in SendAsync that is gone once the call
// returns. What is needed later goes to AwaitRequest by value.
HttpRequests::ResponseTask SendWithTimeout(const Snapshot& s) {
  // A zero time-out is answered at once with 408, before the URL is looked at and without starting
  // a request.
  if (s.timeout == 0) return HttpRequests::ResponseTask::FromResult(Response::FromTimeout(0));
  std::shared_ptr<WebRequest> req;
  std::shared_ptr<engine::WebRequestOperation> op;
  try {
    req = MakeWebRequest(s);
    op = req->SendWebRequest();
  } catch (...) {
    // A bad URL or a failed start completes the task normally, so awaiting callers must check
    // hasError on the response.
    return HttpRequests::ResponseTask::FromResult(Response::FromException(std::current_exception()));
  }
  return AwaitRequest(std::move(req), std::move(op), s.timeout);
}

// Calls the callback once with the outcome of the task.
VK::Async::Task<void> DeliverTask(HttpRequests::ResponseTask task, HttpRequests::Callback callback) {
  // The result is declared outside the try so that the callback runs after it: an exception from
  // the callback cannot lead to a second call.
  std::shared_ptr<AsyncResult> result;
  try {
    std::shared_ptr<Response> response = co_await task;
    result = std::make_shared<AsyncResult>(std::move(response));
  } catch (...) {
    result = std::make_shared<AsyncResult>(std::current_exception());
  }
  callback(std::move(result));
}

}  // namespace

const char* HttpMethodName(HttpMethod method) { return method == HttpMethod::POST ? "POST" : "GET"; }

size_t HttpRequests::MaxBodyBytes() { return MaxBody().value_or(engine::DownloadBuffer::DefaultCap()); }
void HttpRequests::SetMaxBodyBytes(size_t bytes) { MaxBody() = bytes; }

HttpRequests::HttpRequests() : _headers(std::make_shared<HeaderMap>()) {
  _headers->Set("Content-Type", kFormContentType);
}

std::optional<std::string> HttpRequests::contentType() const { return GetHeader("Content-Type"); }

void HttpRequests::setContentType(std::optional<std::string> type) {
  if (type) {
    SetHeader("Content-Type", *type);
  } else if (_headers) {
    _headers->Remove("Content-Type");
  }
}

void HttpRequests::SetHeader(const std::string& key, const std::string& value) {
  // Validation comes before the map is created or touched, so a refused header leaves the object
  // unchanged.
  WebRequest::ValidateHeader(key, value);
  if (!_headers) _headers = std::make_shared<HeaderMap>();
  _headers->Set(key, value);
}

std::optional<std::string> HttpRequests::GetHeader(const std::string& key) const {
  if (!_headers) return std::nullopt;
  if (const std::string* v = _headers->Find(key)) return *v;
  return std::nullopt;
}

void HttpRequests::SetJsonBody(const std::string& text) {
  body = std::vector<uint8_t>(text.begin(), text.end());
  SetHeader("Content-Type", kJsonContentType);
}

HttpRequests::ResponseTask HttpRequests::SendAsync() {
  // -1 and 0 pass, -2 throws. The error is thrown straight from the call, not stored in the
  // returned task.
  if (timeout < -1) {
    throw engine::ArgumentOutOfRangeError("timeout", "The time-out must be -1 (no limit) or at least 0 ms.");
  }
  return SendWithTimeout(Snapshot{method, url, timeout, body, _headers ? *_headers : HeaderMap{}});
}

void HttpRequests::SendAsync(Callback callback) {
  // A missing callback is thrown to the caller, as there is nobody else to tell. A time-out out of
  // range is caught below and reaches the callback through a failed task.
  if (!callback) throw engine::ArgumentNullError("callback");
  ResponseTask task;
  try {
    task = SendAsync();
  } catch (...) {
    task = ResponseTask::FromException(std::current_exception());
  }
  Deliver(std::move(task), std::move(callback));
}

void HttpRequests::Deliver(ResponseTask task, Callback callback) {
  VK::Async::Forget(DeliverTask(std::move(task), std::move(callback)));
}

// The local r is destroyed on return while the request may still be running; that works because
// SendAsync copies its fields first.
HttpRequests::ResponseTask HttpRequests::GetAsync(std::string url) {
  HttpRequests r;
  r.url = std::move(url);
  return r.SendAsync();
}

HttpRequests::ResponseTask HttpRequests::PostAsync(std::string url, std::vector<uint8_t> body) {
  return PostAsync(std::move(url), std::move(body), nullptr);
}

HttpRequests::ResponseTask HttpRequests::PostAsync(std::string url, std::vector<uint8_t> body,
                                                   std::shared_ptr<HeaderMap> header) {
  HttpRequests r;
  r.url = std::move(url);
  r.method = HttpMethod::POST;
  r.body = std::move(body);
  // A given map replaces the default one whole, so a map without Content-Type sends none. It is
  // shared with the caller until SendAsync copies it, before this function returns.
  if (header) r._headers = std::move(header);
  return r.SendAsync();
}

HttpRequests::ResponseTask HttpRequests::PostJsonAsync(std::string url, const std::string& json) {
  auto header = std::make_shared<HeaderMap>();
  header->Set("Content-Type", kJsonContentType);
  return PostAsync(std::move(url), std::vector<uint8_t>(json.begin(), json.end()), std::move(header));
}

void HttpRequests::GetAsync(std::string url, Callback callback) {
  // Checked before the send, so a missing callback starts no request. The range check in SendAsync
  // needs no try here, because the default time-out of 8000 passes it.
  if (!callback) throw engine::ArgumentNullError("callback");
  Deliver(GetAsync(std::move(url)), std::move(callback));
}

void HttpRequests::PostAsync(std::string url, std::vector<uint8_t> body, std::shared_ptr<HeaderMap> header,
                             Callback callback) {
  if (!callback) throw engine::ArgumentNullError("callback");
  Deliver(PostAsync(std::move(url), std::move(body), std::move(header)), std::move(callback));
}

void HttpRequests::PostJsonAsync(std::string url, const std::string& json, Callback callback) {
  if (!callback) throw engine::ArgumentNullError("callback");
  Deliver(PostJsonAsync(std::move(url), json), std::move(callback));
}

}  // namespace LB::Net

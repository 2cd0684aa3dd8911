#pragma once
// The engine's general web request (HTTP, HTTPS, and file:// for local files).
//
//   auto req = engine::WebRequest::Get(url);
//   auto op = req->SendWebRequest();          // an AsyncOperation; routines may await it
//   ... frames ...
//   if (req->isDone() && !req->isNetworkError()) use(req->responseCode(), buffer->text());
//
// Transfers run on libcurl without threads of their own: every running request's
// operation advances once per frame in the asynchronous-operations phase, where the
// body reaches the download handler. HTTPS always validates the server's certificate
// and host name. Redirects are followed (http and https only) up to redirectLimit.
// The time-out counts the engine's real time since start-up from the send.
// Everything here is main-thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/routines/async_operation.h"
#include "platform/engine/web/download_handler.h"
#include "platform/engine/web/web_form.h"

namespace engine {

class WebRequest;

// The operation of one send; done when the request is.
class WebRequestOperation : public AsyncOperation {
 public:
  explicit WebRequestOperation(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
  const std::shared_ptr<WebRequest>& webRequest() const { return request_; }
  void Step() override;

 private:
  std::shared_ptr<WebRequest> request_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  static std::shared_ptr<WebRequest> Create(std::string url = {}, std::string method = "GET");
  // GET with a download buffer.
  static std::shared_ptr<WebRequest> Get(std::string url);
  // POST of the form's fields, or of a text sent as "application/x-www-form-urlencoded"; with a download buffer.
  static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string_view form_data);

  ~WebRequest();  // aborts a running transfer
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // ---- settings (changing them while a request runs affects only the next send) ----
  const std::string& url() const { return url_; }
  void SetUrl(std::string url) { url_ = std::move(url); }
  const std::string& method() const { return method_; }
  void SetMethod(std::string method);
  // Whole seconds; 0 (the default) waits without limit. Negative values are refused.
  int timeout() const { return static_cast<int>(timeout_ms_ / 1000); }
  void SetTimeout(int seconds);
  int64_t timeoutMilliseconds() const { return timeout_ms_; }
  void SetTimeoutMilliseconds(int64_t ms);
  int redirectLimit() const { return redirect_limit_; }
  void SetRedirectLimit(int limit) { redirect_limit_ = limit; }

  // Adds or replaces a header. A name that is empty or holds ':', or a name or value holding a
  // CR or LF, is refused with an argument error (no header can smuggle another one in).
  void SetRequestHeader(const std::string& name, const std::string& value);
  std::optional<std::string> GetRequestHeader(const std::string& name) const;
  // The check SetRequestHeader makes, for callers that keep headers before they reach a request.
  static void ValidateHeader(const std::string& name, const std::string& value);
  const Headers& requestHeaders() const { return request_headers_; }

  const std::shared_ptr<UploadRaw>& uploadHandler() const { return upload_; }
  void SetUploadHandler(std::shared_ptr<UploadRaw> upload) { upload_ = std::move(upload); }
  const std::shared_ptr<DownloadHandler>& downloadHandler() const { return download_; }
  void SetDownloadHandler(std::shared_ptr<DownloadHandler> download) { download_ = std::move(download); }
  // The download handler when it is a DownloadBuffer, else null.
  DownloadBuffer* downloadBuffer() const { return dynamic_cast<DownloadBuffer*>(download_.get()); }

  // ---- sending ----
  // Starts the transfer. Refused (invalid operation) while a previous send runs; once that is
  // done the request may be sent again with its current settings (results start over).
  std::shared_ptr<WebRequestOperation> SendWebRequest();
  // Stops a running transfer: done, a connection error "Request aborted".
  void Abort();

  // ---- results ----
  bool isDone() const { return done_; }
  bool isSent() const { return sent_; }
  Result result() const { return result_; }
  // The final response's HTTP status; 0 before one arrived (and for file://).
  long responseCode() const { return response_code_; }
  // Empty on success; else the failure ("Cannot connect to destination host", "Request timeout",
  // "HTTP/1.1 404 Not Found", ...).
  const std::string& error() const { return error_; }
  // No usable response: no connection, name not resolved, TLS refused, time-out, abort, cut body.
  bool isNetworkError() const { return result_ == Result::ConnectionError; }
  // A status of 400 or above.
  bool isHttpError() const { return result_ == Result::ProtocolError; }
  std::optional<std::string> GetResponseHeader(const std::string& name) const;  // letter case ignored
  const Headers& GetResponseHeaders() const { return response_headers_; }
  // The final response's status line, e.g. "HTTP/1.1 404 Not Found"; empty before one arrived.
  const std::string& statusLine() const { return status_line_; }
  uint64_t downloadedBytes() const { return downloaded_; }
  // Fraction of the announced length received; 0 while unknown, 1 once done.
  float downloadProgress() const;

  // ---- engine-wide ----
  // Root certificates (PEM) trusted instead of the system's, e.g. a test server's own; empty
  // gives back the system's. Validation stays on either way. Restored with every new Engine.
  static void SetTrustedRootCertificates(std::string pem);
  // Blocks until a running transfer has socket activity or `max` passes (for tests and
  // benchmarks that drive frames themselves). Returns at once when nothing runs.
  static void WaitForActivity(std::chrono::milliseconds max);
  // Transfers running now.
  static size_t RunningCount();

 private:
  struct Transfer;
  friend class WebRequestOperation;
  friend struct Transfer;
  WebRequest() = default;

  static void PumpAll();
  void Reset();
  void StepTransfer();
  void Finish(Result result, std::string error);
  void OnTransferDone(int code);
  void Detach();

  std::string url_;
  std::string method_ = "GET";
  int64_t timeout_ms_ = 0;
  int redirect_limit_ = 32;
  Headers request_headers_;
  std::shared_ptr<UploadRaw> upload_;
  std::shared_ptr<DownloadHandler> download_;

  bool sent_ = false;
  bool done_ = false;
  Result result_ = Result::InProgress;
  long response_code_ = 0;
  std::string error_;
  Headers response_headers_;
  std::string status_line_;
  int64_t announced_ = -1;
  uint64_t downloaded_ = 0;
  bool refused_ = false;
  double deadline_ = 0;  // engine real time; 0: none
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace engine

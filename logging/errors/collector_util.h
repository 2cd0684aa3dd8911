#pragma once
// The error collector's HTTP call and its two small text helpers
// (LogCollector::Util). Uploads go over libcurl with certificate validation on.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace log_collector_detail {

// Aborts a blocking upload from another thread. One upload at a time uses a token;
// Cancel() ends it at once (the upload then fails) and fails every later one until Reset().
class UploadAbort {
 public:
  UploadAbort() = default;
  UploadAbort(const UploadAbort&) = delete;
  UploadAbort& operator=(const UploadAbort&) = delete;

  void Cancel();
  void Reset();
  bool IsCancelled() const { return cancelled_.load(); }

  // Used by the upload: binds the running transfer so Cancel() can wake it.
  bool Attach(void* multi);
  void Detach();

 private:
  std::mutex mutex_;
  void* multi_ = nullptr;
  std::atomic<bool> cancelled_{false};
};

// The persistent data folder followed by "/cache_exceptions.txt".
std::string CachePath();
// CachePath(), or "" when the engine has no persistent data folder (nothing is read or written then).
std::string CacheFilePath();

class Util {
 public:
  static constexpr std::chrono::milliseconds kPostTimeout{8000};

  // The most of a response body that PostHttpSync keeps; the rest is read and dropped.
  static constexpr size_t kResponsePrefixLimit = 4096;

  // HTTP(S) POST of the bytes with a Content-Length header and no content type. Returns the
  // response body's first kResponsePrefixLimit bytes, or nullopt on any failure: no connection, time-out, a status outside
  // 2xx, an untrusted certificate, or an abort through `abort`.
  static std::optional<std::string> PostHttpSync(const std::string& url, std::string_view body,
                                                 std::chrono::milliseconds timeout = kPostTimeout,
                                                 UploadAbort* abort = nullptr);

  // A POST running on its own thread. Keep the handle until it is done: dropping it aborts the
  // upload and waits for the thread (it may also be dropped inside the completion callback).
  class HttpRequest {
   public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    void Abort() { abort_.Cancel(); }
    void Wait();
    bool IsDone() const { return done_.load(); }

   private:
    friend class Util;
    HttpRequest() = default;
    UploadAbort abort_;
    std::atomic<bool> done_{false};
    std::thread thread_;
  };

  // The same POST on its own thread; onCompleted(true) once the response has been read,
  // onCompleted(false) on any failure. onCompleted runs on that thread.
  static std::unique_ptr<HttpRequest> PostHttp(std::string url, std::string body,
                                               std::function<void(bool)> onCompleted);

  // The engine's operating-system text without its platform prefix ("Mac OS X ", "iPhone OS ",
  // "Android OS API-"); "0.0" on Windows; "unsupported" elsewhere.
  static std::string GetOSVersion();
  static std::string GetOSVersion(std::string_view platform, std::string_view operatingSystem);

  // The last non-empty dot-separated part read as a 32-bit number ("1.2.345" gives 345);
  // on failure the error is logged and the result is 0.
  static int64_t ParseGameVersionToLong(std::string_view gameVersion);
};

}  // namespace log_collector_detail

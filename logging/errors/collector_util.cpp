/*
 * Posts bytes over HTTP with libcurl, blocking or on a separate thread, and reads version strings.
 * A post drives one easy handle through a multi handle, because a multi wait can be woken from
 * another thread: UploadAbort holds the multi pointer between Attach and Detach, and Cancel sets
 * its flag and wakes that wait. PostHttp runs the blocking call on a thread whose handle, when
 * dropped, cancels the upload and then joins the thread.
 */
#include "logging/errors/collector_util.h"

#include <algorithm>
#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"

namespace log_collector_detail {

namespace {

void EnsureCurlGlobal() {
  // Concurrent first posts must not run the global setup twice; call_once also makes the others
  // wait until it has finished.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  // Nothing reads the answer beyond a short prefix for the log: the rest is discarded, however large.
  auto* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  // The size test keeps the unsigned subtraction from wrapping. With 4000 bytes held and 500
  // arriving, 96 are kept. The full count is still returned, as libcurl fails a transfer whose
  // callback reports fewer bytes.
  if (out->size() < Util::kResponsePrefixLimit) out->append(data, std::min(n, Util::kResponsePrefixLimit - out->size()));
  return n;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

void UploadAbort::Cancel() {
  // Holding the mutex during the wake-up keeps the multi handle alive: the upload must pass
  // through Detach, which takes the same mutex, before it frees the handle.
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_.store(true);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void UploadAbort::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_.store(false);
}

bool UploadAbort::Attach(void* multi) {
  // Binding and reading the flag under one lock leaves no gap: an earlier Cancel makes this return
  // false, a later one finds the handle to wake.
  std::lock_guard<std::mutex> lock(mutex_);
  multi_ = multi;
  return !cancelled_.load();
}

void UploadAbort::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  multi_ = nullptr;
}

std::optional<std::string> Util::PostHttpSync(const std::string& url, std::string_view body,
                                              std::chrono::milliseconds timeout, UploadAbort* abort) {
  EnsureCurlGlobal();
  if (abort && abort->IsCancelled()) return std::nullopt;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return std::nullopt;

  std::string response;
  // curl would add a form content type and may ask for 100-continue; the collector sends neither.
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Content-Type:"));
  if (headers) headers.reset(curl_slist_append(headers.release(), "Expect:"));
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_POST, 1L);
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
  // The view need not end in a zero byte, so the length is given. libcurl keeps only the pointer;
  // the body must outlive the transfer.
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CollectBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &response);

  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) return std::nullopt;
  bool attached = abort ? abort->Attach(multi.get()) : true;
  // Stands for each exit that gets no completion message, so those end as failures.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  if (attached) {
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
      // No transfer is left, and its outcome arrives as a message. CURLE_OK does not mean that the
      // server accepted the post, so the status is tested separately below.
      if (running == 0) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
          if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        }
        break;
      }
      if (abort && abort->IsCancelled()) break;
      // Wakes on socket activity, on libcurl's own time-outs, or on UploadAbort::Cancel.
      if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) break;
      if (abort && abort->IsCancelled()) break;
    }
  }
  // Must precede the release of the multi handle at return, or Cancel could wake a freed one.
  if (abort) abort->Detach();
  curl_multi_remove_handle(multi.get(), e);
  if (result != CURLE_OK) return std::nullopt;
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // libcurl does not follow redirects by default, so a 3xx answer fails here as well.
  if (status < 200 || status >= 300) return std::nullopt;
  return response;
}

Util::HttpRequest::~HttpRequest() {
  abort_.Cancel();
  // Dropped from inside its own completion callback: that thread only has the callback left to
  // finish, which owns nothing of this handle.
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  Wait();
}

void Util::HttpRequest::Wait() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

std::unique_ptr<Util::HttpRequest> Util::PostHttp(std::string url, std::string body,
                                                  std::function<void(bool)> onCompleted) {
  std::unique_ptr<HttpRequest> request(new HttpRequest());
  HttpRequest* r = request.get();
  // The raw pointer stays valid because the destructor joins this thread when run from another
  // one. done_ is the last thing touched through it before the callback, which may destroy the
  // handle.
  r->thread_ = std::thread([r, url = std::move(url), body = std::move(body), done = std::move(onCompleted)] {
    const bool ok = PostHttpSync(url, body, kPostTimeout, &r->abort_).has_value();
    r->done_.store(true);
    if (done) done(ok);
  });
  return request;
}

std::string Util::GetOSVersion(std::string_view platform, std::string_view os) {
  auto strip = [&](std::string_view prefix) {
    return std::string(StartsWith(os, prefix) ? os.substr(prefix.size()) : os);
  };
  if (Contains(platform, "OSX") || Contains(platform, "Mac")) return strip("Mac OS X ");
  if (Contains(platform, "IPhone") || Contains(platform, "iOS")) return strip("iPhone OS ");
  if (Contains(platform, "Android")) return strip("Android OS API-");
  if (Contains(platform, "Windows")) return "0.0";
  return "unsupported";
}

int64_t Util::ParseGameVersionToLong(std::string_view gameVersion) {
  try {
    std::string_view last;
    size_t start = 0;
    // Empty parts never replace the last one, so "1.2.345." still gives 345.
    while (start <= gameVersion.size()) {
      size_t dot = gameVersion.find('.', start);
      if (dot == std::string_view::npos) dot = gameVersion.size();
      std::string_view part = gameVersion.substr(start, dot - start);
      if (!part.empty()) last = part;
      start = dot + 1;
    }
    // Read as a signed 32-bit number, surrounding white space and a leading '+' allowed.
    while (!last.empty() && std::isspace(static_cast<unsigned char>(last.front()))) last.remove_prefix(1);
    while (!last.empty() && std::isspace(static_cast<unsigned char>(last.back()))) last.remove_suffix(1);
    if (!last.empty() && last.front() == '+') last.remove_prefix(1);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), value);
    // Tested before the general check so that 2147483648 is logged as out of range, not as a
    // format error.
    if (ec == std::errc::result_out_of_range) {
      throw engine::Exception("Value was either too large or too small for an Int32.");
    }
    // The whole part must be used up: "1.2.3b" fails here, and the catch below turns it into 0.
    if (last.empty() || ec != std::errc() || end != last.data() + last.size()) throw engine::FormatError();
    return value;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return 0;
  }
}

}  // namespace log_collector_detail

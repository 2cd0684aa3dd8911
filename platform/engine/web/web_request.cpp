/*
 * Runs HTTP, HTTPS and local file transfers through one shared libcurl multi handle, driven by the
 * frame loop. SendWebRequest sets up an easy handle, adds it to the multi handle and lists the
 * request as running. Each operation step calls StepTransfer, and the first such call in a frame
 * advances all transfers through PumpAll. libcurl's callbacks write headers and body into the
 * request, and OnTransferDone turns the outcome into a Result. The running list and the handles
 * hold raw request pointers, so Detach takes a request out of both before it dies.
 */
#include "platform/engine/web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/time/time.h"

namespace engine {

namespace {

constexpr size_t kBuiltInCap = 64u * 1024 * 1024;

// The sizes are compared first because std::equal takes no end for the second range. The casts
// keep bytes above 0x7F from reaching std::tolower as negative values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns a view into the caller's bytes, so it must not outlive them. CR and LF are cut only at
// the end, which turns the bare "\r\n" that closes a header block into an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Engine-wide state of the transfers: one multi handle (its connection cache gives keep-alive)
// and the requests running on it. Reset with every Engine.
struct Session {
  CURLM* multi = nullptr;
  // Frame of the last pump; -1 matches no frame, so the first pump after a reset goes ahead.
  int pumped_frame = -1;
  // Raw pointers without ownership; a request is listed from a successful send until Detach.
  std::vector<WebRequest*> running;
  std::string roots_pem;
  size_t default_cap = kBuiltInCap;
};

Session& TheSession();

// Creates the multi handle on first use, and again after a reset has cleared it. The global
// libcurl set-up runs once per process, however many engines follow.
CURLM* Multi() {
  Session& s = TheSession();
  if (!s.multi) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    s.multi = curl_multi_init();
    if (!s.multi) throw Exception("The web request could not start its transfer engine");
  }
  return s.multi;
}

// Maps a libcurl failure to the text error() reports. Codes without a fixed text use the
// transfer's error buffer, or libcurl's generic description when that buffer is empty.
std::string ErrorText(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
    case CURLE_URL_MALFORMAT: return "Malformed URL";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
    case CURLE_GOT_NOTHING: return "Received no data in response";
    case CURLE_PARTIAL_FILE: return "The connection ended before the announced length was received";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return std::string("Unable to complete SSL connection") + (detail && *detail ? std::string(": ") + detail : "");
    case CURLE_FILE_COULDNT_READ_FILE: return "Cannot read the file";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return "Failed to receive data";
    default: return detail && *detail ? std::string(detail) : std::string(curl_easy_strerror(code));
  }
}

}  // namespace

// One running libcurl transfer of a request.
struct WebRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::shared_ptr<UploadRaw> upload;  // keeps the posted bytes alive
  // libcurl keeps a pointer to this buffer, so the Transfer must stay at one address while the
  // easy handle lives.
  char errbuf[CURL_ERROR_SIZE] = {};
  // Set only once the multi handle has accepted the easy handle; the destructor removes it only
  // then.
  bool in_multi = false;

  // The easy handle leaves the multi handle before it is cleaned up. The header list is freed
  // after it, and the upload member is released last, because the easy handle points into both.
  ~Transfer() {
    if (in_multi && TheSession().multi) curl_multi_remove_handle(TheSession().multi, easy);
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  // libcurl calls this once per header line, with bytes that are not null-terminated. Returning
  // anything other than the given size makes it abort the transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* req = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A status line starts a new response, for instance after a redirect, so what the previous one
    // left is dropped and only the last response's headers remain.
    if (line.starts_with("HTTP/")) {
      req->response_headers_.clear();
      req->status_line_ = std::string(Trim(line));
      req->announced_ = -1;
      return n;
    }
    std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
      // The blank line ends the headers, so the handler can refuse an announced length before any
      // body arrives. It gets -1 when no usable length was sent.
      if (req->download_ && !req->download_->ReceiveContentLength(req->announced_)) {
        req->refused_ = true;
        return 0;
      }
      return n;
    }
    // Only the first colon separates: "Date: 10:20:30" gives the name "Date" and the value
    // "10:20:30".
    const size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos) return n;
    std::string name(Trim(trimmed.substr(0, colon)));
    std::string value(Trim(trimmed.substr(colon + 1)));
    if (EqualsNoCase(name, "Content-Length")) {
      int64_t length = -1;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      // An unreadable or negative length counts as unknown.
      req->announced_ = (ec == std::errc() && length >= 0) ? length : -1;
    }
    req->response_headers_.emplace_back(std::move(name), std::move(value));
    return n;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* req = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    req->downloaded_ += n;
    if (req->download_ &&
        !req->download_->ReceiveData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), n))) {
      // Remembers that the handler stopped the transfer; libcurl itself will only report a write
      // error.
      req->refused_ = true;
      return 0;
    }
    return n;
  }
};

namespace {

Session& TheSession() {
  static Session session;
  // A static initializer, so the reset is registered once, on the first call.
  static const int reset_id = RegisterReset([] {
    Session& s = session;
    // Transfers of the engine that is going away end as aborted.
    std::vector<WebRequest*> running;
    // Abort erases from s.running through Detach, so the loop walks a separate list that does not
    // change under it.
    running.swap(s.running);
    for (WebRequest* r : running) r->Abort();
    // Comes after the aborts, which still need the multi handle to remove their easy handles.
    if (s.multi) curl_multi_cleanup(s.multi);
    s.multi = nullptr;
    s.pumped_frame = -1;
    s.roots_pem.clear();
    s.default_cap = kBuiltInCap;
  });
  (void)reset_id;
  return session;
}

}  // namespace

// Advances every transfer once per frame.
void WebRequest::PumpAll() {
  Session& s = TheSession();
  if (!s.multi || s.running.empty()) return;
  const int frame = Time::frameCount();
  // Every running operation gets here in each frame; only the first one does the work.
  if (frame == s.pumped_frame) return;
  s.pumped_frame = frame;
  int still = 0;
  curl_multi_perform(s.multi, &still);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Copied out now because OnTransferDone removes the easy handle, after which the message is no
    // longer valid.
    const CURLcode code = msg->data.result;
    void* owner = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
    auto* req = static_cast<WebRequest*>(owner);
    // A request that is no longer listed is ignored, so OnTransferDone can rely on having a
    // transfer.
    if (req && std::find(s.running.begin(), s.running.end(), req) != s.running.end()) req->OnTransferDone(code);
  }
}

// The operation also finishes when the request ended outside this step, for example through Abort.
void WebRequestOperation::Step() {
  request_->StepTransfer();
  if (request_->isDone()) Finish();
}

size_t DownloadBuffer::DefaultCap() { return TheSession().default_cap; }
void DownloadBuffer::SetDefaultCap(size_t bytes) { TheSession().default_cap = bytes; }

std::string DownloadBuffer::text() const {
  size_t start = 0;
  // Skips a UTF-8 byte order mark so that it does not show up as a character at the start of the
  // text.
  if (data_.size() >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF) start = 3;
  return std::string(reinterpret_cast<const char*>(data_.data()) + start, data_.size() - start);
}

// An unknown (-1) or zero length passes, as does one equal to the cap. ReceiveData still enforces
// the cap on the bytes that really arrive.
bool DownloadBuffer::ReceiveContentLength(int64_t announced) {
  if (announced > 0 && static_cast<uint64_t>(announced) > cap_) return false;
  return true;
}

bool DownloadBuffer::ReceiveData(std::span<const uint8_t> bytes) {
  // Compares with the room left, so nothing can overflow or wrap below zero: with a cap of 100 and
  // 90 bytes held, 10 more fit and 11 are refused. A refused block is not stored even in part.
  if (bytes.size() > cap_ - std::min(cap_, data_.size())) return false;
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return true;
}

std::string DownloadBuffer::RefusalText() const {
  return "Response body exceeds the download limit of " + std::to_string(cap_) + " bytes";
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
  // The constructor is private, so std::make_shared cannot be used here. Creating requests only
  // through this function keeps them shared, which shared_from_this in SendWebRequest needs.
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->url_ = std::move(url);
  r->SetMethod(std::move(method));
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  auto r = Create(std::move(url), "GET");
  r->download_ = std::make_shared<DownloadBuffer>();
  return r;
}

// The text must already be form-encoded; nothing is escaped here.
std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view form_data) {
  auto r = Create(std::move(url), "POST");
  r->upload_ = std::make_shared<UploadRaw>(form_data, WebForm::kContentType);
  r->download_ = std::make_shared<DownloadBuffer>();
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
  return Post(std::move(url), form.data());
}

WebRequest::~WebRequest() { Detach(); }

// Checks everything before assigning, so a refused method leaves the old one in place.
void WebRequest::SetMethod(std::string method) {
  if (method.empty()) throw ArgumentError("The method must not be empty", "method");
  for (char c : method) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
      throw ArgumentError("The method holds a character that is not allowed", "method");
    }
  }
  method_ = std::move(method);
}

// Widens before multiplying: 3,000,000 seconds are 3,000,000,000 ms, too many for a 32-bit int.
void WebRequest::SetTimeout(int seconds) { SetTimeoutMilliseconds(static_cast<int64_t>(seconds) * 1000); }

void WebRequest::SetTimeoutMilliseconds(int64_t ms) {
  if (ms < 0) throw ArgumentOutOfRangeError("timeout", "The time-out must not be negative");
  timeout_ms_ = ms;
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  ValidateHeader(name, value);
  for (auto& [key, v] : request_headers_) {
    // Replacing keeps the first spelling and position: setting "x-id" after "X-Id" changes only
    // the value.
    if (EqualsNoCase(key, name)) {
      v = value;
      return;
    }
  }
  request_headers_.emplace_back(name, value);
}

void WebRequest::ValidateHeader(const std::string& name, const std::string& value) {
  if (name.empty()) throw ArgumentError("The header name must not be empty", "name");
  if (name.find_first_of(":\r\n") != std::string::npos) {
    throw ArgumentError("The header name holds a ':', CR or LF", "name");
  }
  if (value.find_first_of("\r\n") != std::string::npos) {
    throw ArgumentError("The value of header " + name + " holds a CR or LF", "value");
  }
}

std::optional<std::string> WebRequest::GetRequestHeader(const std::string& name) const {
  for (const auto& [key, v] : request_headers_) {
    if (EqualsNoCase(key, name)) return v;
  }
  return std::nullopt;
}

// Returns the first match when a header was sent several times; GetResponseHeaders holds them all.
// A header with an empty value gives an empty string, not nullopt.
std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
  for (const auto& [key, v] : response_headers_) {
    if (EqualsNoCase(key, name)) return v;
  }
  return std::nullopt;
}

float WebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  // Also avoids dividing by zero. Otherwise 50 of 200 bytes give 0.25.
  if (announced_ <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(announced_)));
}

// Clears the results of the previous send but keeps the settings. SendWebRequest calls it only
// when no transfer is running.
void WebRequest::Reset() {
  done_ = false;
  result_ = Result::InProgress;
  response_code_ = 0;
  error_.clear();
  response_headers_.clear();
  status_line_.clear();
  announced_ = -1;
  downloaded_ = 0;
  refused_ = false;
  deadline_ = 0;
  if (download_) download_->Reset();
}

std::shared_ptr<WebRequestOperation> WebRequest::SendWebRequest() {
  if (sent_ && !done_) throw InvalidOperationError("The web request is already running");
  Reset();
  sent_ = true;
  auto op = std::make_shared<WebRequestOperation>(shared_from_this());

  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  CURLM* multi = Multi();
  if (!t->easy) {
    Finish(Result::ConnectionError, "The web request could not start its transfer");
    return op;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  // PumpAll reads this pointer back to find the request that a finished handle belongs to.
  curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(this));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // the engine reaches its hosts directly
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string& roots = TheSession().roots_pem;
  if (!roots.empty()) {
    // libcurl takes its own copy, so replacing the roots later does not disturb a running
    // transfer.
    curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
  }
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, redirect_limit_ > 0 ? 1L : 0L);
  // libcurl reads -1 as unlimited, so a negative limit is raised to 0; following is switched off
  // for it as well.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(redirect_limit_, 0)));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(this));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(this));

  // libcurl does not copy the posted bytes. This reference keeps them valid even if
  // SetUploadHandler replaces the handler during the transfer.
  t->upload = upload_;
  if (method_ == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (t->upload) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->upload->data().size()));
    // An empty body still needs a non-null pointer, since libcurl would otherwise ask a read
    // callback for the data.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->upload->data().empty()
                                                ? ""
                                                : reinterpret_cast<const char*>(t->upload->data().data()));
    // Setting the post fields already selects POST; another method, such as PUT, replaces just the
    // verb.
    if (method_ != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
  } else if (method_ != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
  }

  auto append = [&](const std::string& line) {
    // A failed append returns null and leaves the old list intact, so the list is kept.
    if (curl_slist* l = curl_slist_append(t->headers, line.c_str())) t->headers = l;
  };
  // A name with nothing after the colon removes libcurl's own header, here the "Expect:
  // 100-continue" it may add to larger uploads.
  append("Expect:");
  bool has_type = false;
  for (const auto& [name, value] : request_headers_) {
    if (EqualsNoCase(name, "Content-Type")) has_type = true;
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    append(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_type && t->upload) {
    // Without a content type, this stops libcurl from adding its default form type.
    append(t->upload->contentType().empty() ? std::string("Content-Type:")
                                            : "Content-Type: " + t->upload->contentType());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  // A time-out of 1500 ms set at 10.0 s gives a deadline of 11.5 s. With no time-out, the 0 from
  // Reset stays.
  if (timeout_ms_ > 0) deadline_ = Time::realtimeSinceStartupAsDouble() + static_cast<double>(timeout_ms_) / 1000.0;
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    Finish(Result::ConnectionError, "The web request could not start its transfer");
    return op;
  }
  t->in_multi = true;
  // Moving the pointer leaves the Transfer where it is, so the error buffer address given to
  // libcurl stays valid.
  transfer_ = std::move(t);
  TheSession().running.push_back(this);
  AsyncOperation::Run(op);
  return op;
}

// Ends the transfer without recording a result; callers that need one call Finish afterwards. Does
// nothing when no transfer exists.
void WebRequest::Detach() {
  if (!transfer_) return;
  auto& running = TheSession().running;
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
  transfer_.reset();
}

// Has no effect before a send or after the end, so a finished result is not overwritten.
void WebRequest::Abort() {
  if (!sent_ || done_) return;
  Detach();
  Finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::StepTransfer() {
  if (done_) return;
  // Pumping comes before the deadline check, so a transfer that completes in this very frame keeps
  // its real result.
  PumpAll();
  if (!done_ && deadline_ > 0 && Time::realtimeSinceStartupAsDouble() >= deadline_) {
    Detach();
    Finish(Result::ConnectionError, "Request timeout");
  }
}

void WebRequest::OnTransferDone(int code) {
  long status = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
  // Copied because Detach destroys the Transfer that holds the buffer.
  std::string detail = transfer_->errbuf;
  Detach();
  response_code_ = status;
  const auto curl_code = static_cast<CURLcode>(code);
  // Tested first, because a refusal also arrives as a libcurl error and would otherwise be
  // reported as a connection failure.
  if (refused_) {
    Finish(Result::DataProcessingError, download_ ? download_->RefusalText() : "The download was refused");
  } else if (curl_code != CURLE_OK) {
    Finish(Result::ConnectionError, ErrorText(curl_code, detail.c_str()));
  } else if (status >= 400) {
    // An HTTP error is a completed transfer to libcurl, so the status decides; the handler keeps
    // the body but gets no CompleteContent.
    Finish(Result::ProtocolError, status_line_.empty() ? "HTTP/1.1 " + std::to_string(status) : status_line_);
  } else {
    if (download_) download_->CompleteContent();
    Finish(Result::Success, {});
  }
}

void WebRequest::Finish(Result result, std::string error) {
  done_ = true;
  result_ = result;
  error_ = std::move(error);
}

// Affects later sends only.
void WebRequest::SetTrustedRootCertificates(std::string pem) { TheSession().roots_pem = std::move(pem); }

// Only waits; the transfers still advance in the next frame's pump.
void WebRequest::WaitForActivity(std::chrono::milliseconds max) {
  Session& s = TheSession();
  if (!s.multi || s.running.empty()) return;
  curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(max.count()), nullptr);
}

size_t WebRequest::RunningCount() { return TheSession().running.size(); }

}  // namespace engine

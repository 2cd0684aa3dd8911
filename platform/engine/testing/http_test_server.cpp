/*
 * Runs a small HTTP/1.1 server on the loopback interface, plain or over TLS, so tests can script
 * answers and inspect what arrived. AcceptLoop takes sockets on one thread and gives each a
 * worker; Serve does the handshake and repeats ServeOne until it returns false. ServeOne parses
 * and records a request, copies the current behaviour, then answers, stalls or drops the
 * connection. mutex_ guards the state shared between tests and workers, and changed_ wakes those
 * waiting on it. Stop joins the acceptor before the workers.
 */
#include "platform/engine/testing/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace engine::testing {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// Socket waits are cut into slices of this length, so a thread on a quiet socket notices stop_
// within about 20 ms.
constexpr int kPollSliceMs = 20;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char can hold, hence the
           // casts. The size test comes first because std::equal reads b for the whole length of
           // a.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Other codes still need some phrase in the status line; clients act on the number.
    default: return "Status";
  }
}

// Writes to a peer that has gone must not kill the test process.
void IgnoreSigpipe() {
  struct sigaction current {};
  // Only the default action is replaced, so a handler installed by the test program stays. Plain
  // sends pass MSG_NOSIGNAL, but OpenSSL writes to the socket itself and depends on this
  // process-wide setting.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
}

}  // namespace

std::optional<std::string> HttpTestRequest::Header(const std::string& name) const {
  // With repeated headers the first match wins.
  for (const auto& [key, value] : headers) {
    if (EqualsNoCase(key, name)) return value;
  }
  return std::nullopt;
}

// The server's TLS context with its self-signed certificate.
struct HttpTestServer::Tls {
  SSL_CTX* ctx = nullptr;
  // SSL_CTX_free accepts null, which matters when making the certificate throws before ctx is set.
  ~Tls() { SSL_CTX_free(ctx); }
};

namespace {

// Makes a P-256 key and a certificate signed with it, loads both into a server context and returns
// the certificate as PEM for clients to trust. Failures collect in ok, so the success and error
// paths share the same clean-up before the throw.
std::string MakeSelfSignedContext(SSL_CTX** out_ctx) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  std::string pem;
  bool ok = key && cert;
  if (ok) {
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts an hour in the past, so a small clock difference does not make the certificate not
    // yet valid; it ends 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer equal to subject is what marks the certificate as self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // Clients match the host against the alternative names, so both the address and localhost are
    // listed. CA:TRUE lets the certificate serve as its own trust root.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      ok = ok && ext && X509_add_ext(cert, ext, -1) == 1;
      // X509_add_ext stores a copy, so the extension is freed here either way.
      X509_EXTENSION_free(ext);
    }
    ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
  }
  SSL_CTX* ctx = ok ? SSL_CTX_new(TLS_server_method()) : nullptr;
  // The context takes its own references to certificate and key, which is why both can be freed
  // further down.
  ok = ok && ctx && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
  if (ok) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio && PEM_write_bio_X509(bio, cert) == 1) {
      char* data = nullptr;
      // The data pointer refers to memory inside the BIO, so the text is copied before the BIO is
      // freed.
      const long n = BIO_get_mem_data(bio, &data);
      pem.assign(data, static_cast<size_t>(n));
    }
    BIO_free(bio);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok || pem.empty()) {
    SSL_CTX_free(ctx);
    throw std::runtime_error("HttpTestServer: could not make the TLS certificate");
  }
  *out_ctx = ctx;
  return pem;
}

}  // namespace

// One accepted socket, plain or TLS, read and written with a deadline; gives up when the server stops.
class HttpTestServer::Connection {
 public:
  // Takes ownership of fd and closes it in the destructor. The stop flag is held by reference and
  // must outlive the connection; Stop ensures that by joining the workers.
  Connection(int fd, SSL_CTX* ctx, Clock::time_point deadline, const std::atomic<bool>& stop)
      : fd_(fd), deadline_(deadline), stop_(stop) {
    if (ctx) {
      ssl_ = SSL_new(ctx);
      if (ssl_) SSL_set_fd(ssl_, fd_);
    }
  }
  ~Connection() {
    if (ssl_) {
      // OpenSSL does not allow a shutdown on a session whose handshake has not completed.
      if (handshaken_) SSL_shutdown(ssl_);
      // SSL_set_fd leaves the descriptor with the caller, so freeing the session does not close it
      // and the close below is still needed.
      SSL_free(ssl_);
    }
    ::close(fd_);
  }

  bool Handshake() {
    if (!ssl_) return true;
    for (;;) {
      // The socket is non-blocking, so SSL_accept usually needs several calls, each after waiting
      // for the direction OpenSSL asked for.
      const int r = SSL_accept(ssl_);
      if (r == 1) return handshaken_ = true;
      if (!WaitFor(SSL_get_error(ssl_, r))) return false;
    }
  }

  // Some bytes into buf: the count, or 0 at the end, on an error, at the deadline or on stop.
  size_t Read(char* buf, size_t n) {
    for (;;) {
      if (ssl_) {
        // SSL_read takes an int length, so the size is capped at 1 MiB before the cast.
        const int r = SSL_read(ssl_, buf, static_cast<int>(std::min<size_t>(n, 1 << 20)));
        if (r > 0) return static_cast<size_t>(r);
        if (!WaitFor(SSL_get_error(ssl_, r))) return 0;
      } else {
        const ssize_t r = ::recv(fd_, buf, n, 0);
        if (r > 0) return static_cast<size_t>(r);
        // Zero means the peer closed its side. An interrupted call is retried by way of Poll, like
        // one that found no data.
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return 0;
        if (!Poll(POLLIN)) return 0;
      }
    }
  }

  bool WriteAll(std::string_view data) {
    while (!data.empty()) {
      if (ssl_) {
        // After a want-read or want-write result OpenSSL expects the same call again. data shrinks
        // only on success, so the retry passes the same pointer and length.
        const int r = SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 20)));
        if (r > 0) {
          data.remove_prefix(static_cast<size_t>(r));
        } else if (!WaitFor(SSL_get_error(ssl_, r))) {
          return false;
        }
      } else {
        const ssize_t r = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (r > 0) {
          data.remove_prefix(static_cast<size_t>(r));
        } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          if (!Poll(POLLOUT)) return false;
        } else {
          return false;
        }
      }
    }
    return true;
  }

 private:
  // TLS may need to read in order to write and the reverse, so the wait follows OpenSSL's error
  // code, not the operation in hand.
  bool WaitFor(int ssl_error) {
    if (ssl_error == SSL_ERROR_WANT_READ) return Poll(POLLIN);
    if (ssl_error == SSL_ERROR_WANT_WRITE) return Poll(POLLOUT);
    // The error queue belongs to the thread, and a leftover entry could mislead a later
    // SSL_get_error.
    ERR_clear_error();
    return false;
  }

  bool Poll(short events) {
    while (!stop_.load() && Clock::now() < deadline_) {
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, kPollSliceMs);
      // Also true for a hang-up or socket error; the read or write that follows then reports it.
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }

  int fd_;
  SSL* ssl_ = nullptr;
  bool handshaken_ = false;
  Clock::time_point deadline_;
  const std::atomic<bool>& stop_;
};

HttpTestServer::HttpTestServer() : HttpTestServer(Options{}) {}

HttpTestServer::HttpTestServer(Options options) : options_(options) {
  IgnoreSigpipe();
  if (options_.tls) {
    tls_ = std::make_unique<Tls>();
    cert_pem_ = MakeSelfSignedContext(&tls_->ctx);
  }
  // Non-blocking, so a client that vanishes between poll and accept cannot leave the acceptor
  // stuck in accept4.
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) throw std::runtime_error("HttpTestServer: socket failed");
  const int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back below, so several
  // servers can run side by side.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listen_fd_);
    throw std::runtime_error("HttpTestServer: could not listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  // Started last, because the thread uses the listening socket and the TLS context, and a throw
  // after this point would destroy a joinable thread.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() { Stop(); }

std::string HttpTestServer::Url(const std::string& path) const {
  return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::Respond(int status, std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Setting an answer also ends an earlier Fail or Hang mode.
  mode_ = Mode::Respond;
  handler_ = [status, body = std::move(body)](const HttpTestRequest&) { return HttpTestResponse{status, body, {}}; };
}

void HttpTestServer::SetHandler(std::function<HttpTestResponse(const HttpTestRequest&)> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = Mode::Respond;
  handler_ = std::move(handler);
}

void HttpTestServer::SetMode(Mode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = mode;
}

void HttpTestServer::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mutex_);
  delay_ = delay;
}

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t HttpTestServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

bool HttpTestServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns at once if enough requests are already recorded. The test is at least, not equal,
  // since several may arrive between two wake-ups.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

size_t HttpTestServer::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

bool HttpTestServer::WaitForConnections(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return connections_ >= count; });
}

// Can be called again: the second time there is no thread to join and no socket to close, so the
// destructor may follow an explicit call. It must not be called from a handler, whose worker would
// have to join itself.
void HttpTestServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Two flags for two kinds of waiting. stopping_ is the condition variable's predicate and is
    // set under the mutex so no waiter misses it; stop_ is atomic for the polling loops, which
    // hold no lock.
    stopping_ = true;
    stop_.store(true);
  }
  changed_.notify_all();
  // Once the acceptor has ended, no worker can be added behind the swap below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without holding mutex_, because a worker may need it to finish its request.
  for (std::thread& t : workers) t.join();
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
  }
}

bool HttpTestServer::WaitUntil(Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  // True when the time passed with the server still running, false as soon as it stops.
  return !changed_.wait_until(lock, deadline, [&] { return stopping_; });
}

void HttpTestServer::AcceptLoop() {
  while (!stop_.load()) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, kPollSliceMs) <= 0) continue;
    // Linux does not pass the listening socket's flags on to accepted ones, so they are set again
    // here.
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the handshake and any request, so a client that connects and sends nothing
    // counts too.
    ++connections_;
    changed_.notify_all();
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void HttpTestServer::Serve(int fd) {
  // One deadline covers the handshake and all requests on the connection; it is not renewed
  // between requests.
  const Clock::time_point deadline = Clock::now() + options_.connection_limit;
  Connection conn(fd, tls_ ? tls_->ctx : nullptr, deadline, stop_);
  if (!conn.Handshake()) return;

  // Carries bytes read past the end of one request over to the next ServeOne call.
  std::string data;
  for (;;) {
    if (!ServeOne(conn, data, deadline)) return;
  }
}

// Returns true only when the connection can take another request; on false, Serve returns and the
// Connection destructor closes the socket.
bool HttpTestServer::ServeOne(Connection& conn, std::string& data, Clock::time_point deadline) {
  // Head: request line and headers up to the empty line.
  char buf[16 * 1024];
  size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHeaderBytes) return false;
    const size_t n = conn.Read(buf, sizeof buf);
    if (n == 0) return false;
    data.append(buf, n);
  }
  HttpTestRequest request;
  std::string_view head(data.data(), head_end);
  const size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  const size_t sp1 = line.find(' ');
  // The condition keeps npos from wrapping to 0 when there is no first space. For "GET /a
  // HTTP/1.1" the spaces are at 3 and 6, giving method "GET" and the two characters "/a" as
  // target.
  const size_t sp2 = line.find(' ', sp1 == std::string_view::npos ? sp1 : sp1 + 1);
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) return false;
  request.method = std::string(line.substr(0, sp1));
  request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    std::string_view h = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    const size_t colon = h.find(':');
    // A line without a colon is skipped, not treated as an error.
    if (colon == std::string_view::npos) continue;
    // Only the first colon separates, so "Host: localhost:80" keeps "localhost:80" as its value.
    request.headers.emplace_back(std::string(Trim(h.substr(0, colon))), std::string(Trim(h.substr(colon + 1))));
  }
  // Body: Content-Length bytes (chunked request bodies are not supported).
  if (request.Header("Transfer-Encoding")) return false;
  size_t length = 0;
  if (auto cl = request.Header("Content-Length")) {
    auto [p, ec] = std::from_chars(cl->data(), cl->data() + cl->size(), length);
    // A value that does not start with a digit, or overflows size_t, ends the connection without
    // an answer, as does a body over the limit.
    if (ec != std::errc() || length > kMaxBodyBytes) return false;
  }
  std::string after = data.substr(head_end + 4);
  while (after.size() < length) {
    const size_t n = conn.Read(buf, sizeof buf);
    if (n == 0) return false;
    after.append(buf, n);
  }
  // With length 5 and "helloGET" in hand, the body is "hello" and "GET" stays in data.
  request.body = after.substr(0, length);
  data = after.substr(length);  // the start of a pipelined next request

  Mode mode;
  std::chrono::milliseconds delay;
  std::function<HttpTestResponse(const HttpTestRequest&)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the mode is applied, so requests that are failed or left hanging show up in
    // the list as well.
    requests_.push_back(request);
    mode = mode_;
    delay = delay_;
    // Copied so that it runs without the mutex: a handler may call Requests or SetHandler without
    // deadlock, and a change made now applies from the next request.
    handler = handler_;
  }
  changed_.notify_all();

  if (mode == Mode::Fail) return false;
  if (mode == Mode::Hang) {
    // The result does not matter: at the deadline or on Stop, the connection closes without an
    // answer.
    WaitUntil(deadline);
    return false;
  }
  // The delay never outlasts the connection's deadline, and a server stopped meanwhile sends
  // nothing.
  if (delay.count() > 0 && !WaitUntil(std::min(deadline, Clock::now() + delay))) return false;
  HttpTestResponse response = handler ? handler(request) : HttpTestResponse{};
  // Announcing more than is sent imitates a cut-off transfer. With 10 announced and a 5-byte body,
  // the client notices only when the connection closes, so keep-alive is overruled.
  const bool short_body = response.announced_length && *response.announced_length > response.body.size();
  const bool keep = options_.keep_alive && !short_body;
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
  for (const auto& [key, value] : response.headers) out += key + ": " + value + "\r\n";
  if (response.chunk_size > 0) {
    out += "Transfer-Encoding: chunked\r\n";
  } else {
    out += "Content-Length: " + std::to_string(response.announced_length.value_or(response.body.size())) + "\r\n";
  }
  out += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (response.chunk_size > 0) {
    char size_hex[32];
    for (size_t at = 0; at < response.body.size(); at += response.chunk_size) {
      const size_t n = std::min(response.chunk_size, response.body.size() - at);
      // Chunk sizes are written in hexadecimal, so 26 bytes become "1a". A 10-byte body with chunk
      // size 4 goes out as chunks of 4, 4 and 2.
      std::snprintf(size_hex, sizeof size_hex, "%zx\r\n", n);
      out += size_hex;
      out.append(response.body, at, n);
      out += "\r\n";
    }
    // The zero-length chunk marks the end, and is the only one sent for an empty body.
    out += "0\r\n\r\n";
  } else {
    out += response.body;
  }
  if (!conn.WriteAll(out)) return false;
  return keep;
}

HttpTestResponse HttpTestResponse::Text(int status, std::string body, const std::string& type,
                                        const std::string& charset) {
  HttpTestResponse r{status, std::move(body), {}};
  std::string value = type;
  // "text/plain" with "utf-8" becomes "text/plain; charset=utf-8"; without a type the separator is
  // dropped, leaving "charset=utf-8".
  if (!charset.empty()) value += (value.empty() ? "charset=" : "; charset=") + charset;
  r.headers.emplace_back("Content-Type", value);
  return r;
}

}  // namespace engine::testing

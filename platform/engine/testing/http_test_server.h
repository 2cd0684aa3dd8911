#pragma once
// A loopback HTTP/1.1 server for tests: binds 127.0.0.1 on a free port, records
// every request it reads, and answers as the test tells it (a status and body,
// a dropped connection, a delay, or no answer at all). With TLS on it serves a
// self-signed certificate made in-process for 127.0.0.1 and localhost.
// Everything is bounded in time: reads, hangs and delays end at the connection
// limit or when the server stops. One connection per request ("Connection: close")
// unless keep-alive is on. A response can be sent chunked, or announce a longer body
// than it sends (the connection then closes after the short body).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine::testing {

struct HttpTestRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> Header(const std::string& name) const;
};

struct HttpTestResponse {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  HttpTestResponse() = default;
  HttpTestResponse(int status_code, std::string body_text = {}, Headers extra = {})
      : status(status_code), body(std::move(body_text)), headers(std::move(extra)) {}

  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beside Content-Length and Connection
  // Sent with "Transfer-Encoding: chunked", in chunks of at most this many bytes (0: not chunked).
  size_t chunk_size = 0;
  // Announced in Content-Length instead of the body's size (a longer value cuts the body short).
  std::optional<size_t> announced_length;
  // A "Content-Type: <type>; charset=<charset>" header (either part may be empty).
  static HttpTestResponse Text(int status, std::string body, const std::string& type, const std::string& charset);
};

class HttpTestServer {
 public:
  enum class Mode {
    Respond,  // answer with the response (after the delay, if any)
    Fail,     // read the request, then close without answering
    Hang,     // read the request, then answer nothing until the server stops or the limit passes
  };

  struct Options {
    bool tls = false;
    // Upper bound of any one connection: reading, delays and hangs end by then.
    std::chrono::milliseconds connection_limit{10000};
    // Serve several requests per connection ("Connection: keep-alive") until the client closes it.
    bool keep_alive = false;
  };

  HttpTestServer();
  explicit HttpTestServer(Options options);
  ~HttpTestServer();  // Stop()
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port><path>" (https with TLS on).
  std::string Url(const std::string& path = "/") const;
  // The server's certificate in PEM form (TLS only), to trust it explicitly.
  const std::string& CertificatePem() const { return cert_pem_; }

  // How the following requests are answered; may be changed at any time.
  void Respond(int status, std::string body = {});
  void SetHandler(std::function<HttpTestResponse(const HttpTestRequest&)> handler);
  void SetMode(Mode mode);
  void SetDelay(std::chrono::milliseconds delay);

  std::vector<HttpTestRequest> Requests() const;
  size_t RequestCount() const;
  // Blocks until `count` requests have been read or the time-out passes.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far (also those that never sent a whole request, e.g. a refused TLS handshake).
  size_t ConnectionCount() const;
  bool WaitForConnections(size_t count, std::chrono::milliseconds timeout) const;

  // Closes the port, ends every connection and joins the threads. Idempotent.
  void Stop();

 private:
  struct Tls;
  class Connection;
  void AcceptLoop();
  void Serve(int fd);
  // One request on the connection; true to read another (keep-alive).
  bool ServeOne(Connection& conn, std::string& data, std::chrono::steady_clock::time_point deadline);
  // Sleeps until the deadline or Stop(); false when stopped.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);

  Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::string cert_pem_;
  std::unique_ptr<Tls> tls_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::atomic<bool> stop_{false};  // stopping_, readable without the lock
  Mode mode_ = Mode::Respond;
  std::chrono::milliseconds delay_{0};
  std::function<HttpTestResponse(const HttpTestRequest&)> handler_;
  std::vector<HttpTestRequest> requests_;
  size_t connections_ = 0;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace engine::testing

// GETs of a 1 KiB body over a loopback keep-alive connection: HttpRequests (on the
// engine's web request, driven frame by frame) beside plain libcurl easy calls
// reusing one handle, in the same program. Both report heap allocations per request.
// The server is a minimal keep-alive HTTP/1.1 responder on 127.0.0.1 in this program.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "net/http/http_requests.h"
#include "platform/engine/engine.h"
#include "platform/engine/web/web_request.h"

namespace {

// Answers every request on a connection with the same 1 KiB body, until stopped.
class KeepAliveServer {
 public:
  // The order matters: bind with a zero port, listen, then read back the port the kernel chose, so
  // that the program needs no fixed port and Url() is valid once construction ends.
  KeepAliveServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 16);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    const std::string body(1024, 'x');
    // Content-Length has to equal the body's size, as the client finds the end of a response on a
    // kept-open connection by it; both benchmarks also check for 1024 bytes.
    response_ = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1024\r\nConnection: keep-alive\r\n\r\n" + body;
    // Started last, because Accept() uses listen_fd_ as soon as it runs.
    acceptor_ = std::thread([this] { Accept(); });
  }
  // The acceptor is joined before the workers: it alone appends to workers_, so the vector no
  // longer changes when it is walked. The listening socket closes after no thread can poll it.
  ~KeepAliveServer() {
    stop_.store(true);
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(listen_fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kib"; }

 private:
  void Accept() {
    while (!stop_.load()) {
      pollfd p{listen_fd_, POLLIN, 0};
      // The 20 ms timeout bounds how long a stop can go unnoticed; a timeout and a poll error both
      // lead back to the flag.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) workers_.emplace_back([this, fd] { Serve(fd); });
    }
  }
  void Serve(int fd) {
    std::string data;
    char buf[4096];
    while (!stop_.load()) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      size_t end;
      // The blank line ends a request, which fits GETs without a body. A partial head stays in
      // data until the next recv, and two heads received together get two responses.
      while ((end = data.find("\r\n\r\n")) != std::string::npos) {
        data.erase(0, end + 4);
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE
        // that would end the program.
        if (::send(fd, response_.data(), response_.size(), MSG_NOSIGNAL) < 0) break;
      }
    }
    ::close(fd);
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::string response_;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

KeepAliveServer& Server() {
  // Built on the first call and shared by both benchmarks, so they talk to the same responder; it
  // is stopped at program exit.
  static KeepAliveServer server;
  return server;
}

// One GET through HttpRequests, frames driven until its task completes.
bool GetOnce(engine::Engine& eng, const std::string& url) {
  auto task = LB::Net::HttpRequests::GetAsync(url);
  while (!task.IsCompleted()) {
    eng.Tick(0.001f);
    // Checked again after the tick, so a request that finished in it does not pay for a wait of up
    // to 5 ms.
    if (!task.IsCompleted()) engine::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
  }
  return task.Result()->statusCode() == 200 && task.Result()->content()->size() == 1024;
}

void BM_HttpRequestsGet(benchmark::State& state) {
  const std::string url = Server().Url();
  engine::Engine eng{engine::EngineConfig()};
  eng.Start();
  // The first request runs outside the timing, which keeps one-time set-up cost out of the loop.
  if (!GetOnce(eng, url)) state.SkipWithError("request failed");
  for (auto _ : state) {
    if (!GetOnce(eng, url)) state.SkipWithError("request failed");
  }
  constexpr int kCount = 50;
  // Counted over 50 further requests after the timed loop. The counter is process-wide, so the
  // server's threads are included; 600 allocations would report 12 per request.
  bench::AllocationScope allocs;
  for (int i = 0; i < kCount; ++i) GetOnce(eng, url);
  state.counters["allocs_per_request"] = static_cast<double>(allocs.Count()) / kCount;
  state.SetItemsProcessed(state.iterations());
}
// Wall time is used because a request partly waits on the server's thread, which the CPU time of
// this thread would leave out.
BENCHMARK(BM_HttpRequestsGet)->UseRealTime();

// libcurl treats any return value other than the size it passed as a write error and fails the
// transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_CurlEasyGet(benchmark::State& state) {
  const std::string url = Server().Url();
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  auto once = [&] {
    // Clearing keeps the string's capacity, so later requests append into the same buffer.
    body.clear();
    return curl_easy_perform(curl) == CURLE_OK && body.size() == 1024;
  };
  if (!once()) state.SkipWithError("request failed");
  for (auto _ : state) {
    if (!once()) state.SkipWithError("request failed");
  }
  constexpr int kCount = 50;
  bench::AllocationScope allocs;
  for (int i = 0; i < kCount; ++i) once();
  state.counters["allocs_per_request"] = static_cast<double>(allocs.Count()) / kCount;
  state.SetItemsProcessed(state.iterations());
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_CurlEasyGet)->UseRealTime();

}  // namespace

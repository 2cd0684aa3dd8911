#pragma once
// TcpListener: the development server's TCP side on 127.0.0.1. Each accepted
// connection gets a thread that reads and hands the bytes to the handler (the
// default echoes them back). Fault switches: silent (read, answer nothing),
// close (close each connection as soon as it is accepted).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "net/socket/posix_socket.h"
#include "tools/devserver/fault_gate.h"

namespace DevServer {

class TcpListener {
 public:
  class Peer {
   public:
    explicit Peer(int fd) : fd_(fd) {}
    // Writes the bytes whole; false when the connection is gone.
    bool Send(std::span<const std::uint8_t> bytes);
    void Close();
    int fd() const { return fd_.get(); }

   private:
    friend class TcpListener;
    NetEngine::Sockets::Fd fd_;
    std::mutex send_mutex_;
    std::thread reader_;
    std::atomic<bool> closed_{false};
  };
  using Handler = std::function<void(Peer& peer, std::span<const std::uint8_t> bytes)>;

  explicit TcpListener(FaultSwitches faults = {});
  ~TcpListener();

  // Listens on 127.0.0.1:port (0: a free port); returns the port.
  int Start(int port = 0);
  void Stop();
  int Port() const { return port_; }

  // Replaces the echo; runs on the connection's reader thread.
  void SetHandler(Handler handler);
  void SetSwitches(const FaultSwitches& faults);

  int ConnectionCount() const;
  // Waits (at most timeout_ms) until `count` connections were accepted.
  bool WaitForConnections(int count, int timeout_ms) const;
  void SendAll(std::span<const std::uint8_t> bytes);
  void CloseAll();
  std::uint64_t BytesReceived() const { return bytes_received_.load(); }

 private:
  void AcceptLoop();
  void ReadLoop(Peer* peer);

  NetEngine::Sockets::Fd listen_fd_;
  NetEngine::Sockets::WakeEvent stop_;
  std::thread accept_thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable accepted_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::shared_ptr<Handler> handler_;
  FaultSwitches faults_;
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> bytes_received_{0};
  int port_ = 0;
};

}  // namespace DevServer

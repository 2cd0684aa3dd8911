#pragma once
// A loopback TCP server for ping tests: binds 127.0.0.1 on a free port and reads
// 16-byte packets; per mode it echoes them, stays silent, closes the connection,
// or echoes them with the id field (bytes 4..7) changed. Bounded: connections end
// when the server stops, and every wait slices its polls.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::testing {

class TcpEchoServer {
 public:
  enum class Mode { Echo, Silent, Close, ChangeId };

  TcpEchoServer();
  ~TcpEchoServer();  // Stop()
  TcpEchoServer(const TcpEchoServer&) = delete;
  TcpEchoServer& operator=(const TcpEchoServer&) = delete;

  int Port() const { return port_; }
  void SetMode(Mode mode) { mode_.store(mode); }
  // The id written in ChangeId mode (big-endian, as sent).
  void SetChangedId(int32_t id) { changed_id_.store(id); }
  size_t ConnectionCount() const { return connections_.load(); }
  size_t PacketCount() const { return packets_.load(); }
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<Mode> mode_{Mode::Echo};
  std::atomic<int32_t> changed_id_{12345};
  std::atomic<size_t> connections_{0};
  std::atomic<size_t> packets_{0};
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace engine::testing

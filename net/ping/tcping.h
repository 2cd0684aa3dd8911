#pragma once
// Latency to a ping server over one kept TCP connection: a 16-byte packet
// (int32 12, int32 request id, int64 send time in ms since 1970, all big-endian)
// that the server echoes. Pings queue and are served one after another by a
// pool thread; each result comes back on the main thread through TarnPingBehaviour.
// A ping's time-out (seconds, 0 or less: none) counts from when the worker takes it
// and also bounds the worker's connect and read, so a silent server cannot hold
// the pings behind it. A timed-out or closed read drops the connection; the next
// ping connects again.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace LB::Net {

class PingResult {
 public:
  static std::shared_ptr<PingResult> FromError(std::string error, int32_t requestId);
  // From the 16 echoed bytes: the id and send time they carry; rrt = now - send time.
  static std::shared_ptr<PingResult> FromBinary(std::span<const uint8_t> bytes);

  int32_t rrt() const { return _rrt; }
  const std::optional<std::string>& error() const { return _error; }
  int32_t requestId() const { return _requestId; }

 private:
  int32_t _rrt = -1;
  std::optional<std::string> _error;
  int32_t _requestId = 0;
};

class PingPending {
 public:
  using Callback = std::function<void(std::shared_ptr<PingResult>)>;
  PingPending(int32_t requestId, Callback callback, float timeout)
      : _requestId(requestId), _timeout(timeout), _callback(std::move(callback)) {}
  float timeout() const { return _timeout; }
  int32_t requestId() const { return _requestId; }
  bool isCompleted() const { return _isCompleted; }
  // The first call marks it completed and calls the callback; later calls do nothing. Main thread.
  void Complete(std::shared_ptr<PingResult> result);

 private:
  int32_t _requestId;
  float _timeout;
  Callback _callback;
  bool _isCompleted = false;
};

class TCPing {
 public:
  TCPing(std::string host, int32_t port);
  ~TCPing();  // Close(); a running worker finishes its queue on its own
  TCPing(const TCPing&) = delete;
  TCPing& operator=(const TCPing&) = delete;

  // Queues a ping and returns at once; the callback gets one result later on the main thread.
  void SendAsync(PingPending::Callback callback, float timeout);
  // Closes and forgets the connection (safe while the worker uses it). Queued pings stay queued.
  void Close();
  static int64_t GetUnixTime();

  struct State;

 private:
  std::shared_ptr<State> _state;
  int32_t _requestId = 0;
};

}  // namespace LB::Net

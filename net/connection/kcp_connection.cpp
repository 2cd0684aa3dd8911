/*
 * Turns the messages of TKcpClient into the exact-count byte stream that IConnection promises.
 * ReadAsync copies out of the last received packet and leaves its unread tail in State for the
 * next read, so reads must follow one another, not overlap. Sends run at once on the caller's
 * thread and report through finished tasks. The nested logger passes the module's errors to a log
 * category and drops its other messages.
 */
#include "net/connection/kcp_connection.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "logging/log4tarn/log_factory.h"
#include "net/io/live_frames.h"
#include "net/tkcp/byte_pool.h"

namespace NetEngine {

using VK::Async::Task;
using VK::Log4Tarn::LogLevel;

struct KcpConnection::State {
  explicit State(const TKCP::TkcpOptions& options) : _kcpClient(options) {}
  TKCP::TKcpClient _kcpClient;
  // The packet being consumed. An empty owner means nothing is left over; otherwise the bytes from
  // the read index up to the size are still unread.
  kcp::BufferOwner _lastKcpBufferOwner;
  int _lastKcpBufferSize = 0;
  int _lastKcpBufferReadIndex = 0;
  LiveFrames::Counter frames = LiveFrames::Make();
};

void KcpConnection::InstallLogger() {
  static std::once_flag once;
  std::call_once(once, [] { TKCP::LoggerUtil::setDefaultLogger(std::make_shared<KcpConnectionLogger>()); });
}

KcpConnection::KcpConnection(const TKCP::TkcpOptions& options) {
  InstallLogger();
  _state = std::make_shared<State>(options);
}

KcpConnection::~KcpConnection() = default;

TKCP::TKcpClient& KcpConnection::client() { return _state->_kcpClient; }

Task<void> KcpConnection::ConnectAsync(const std::string& host, int port) {
  return _state->_kcpClient.ConnectAsync(host, port);
}

bool KcpConnection::Connected() const { return _state->_kcpClient.Connected(); }

Task<kcp::IMemoryOwner*> KcpConnection::ReadAsync(int count) {
  // Keeps State alive while the coroutine is suspended, even if the connection object is destroyed
  // meanwhile.
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  // Held by a local owner so that the block is given back if the awaited read throws.
  kcp::BufferOwner result = TKCP::BytePool::Shared().Rent(count);
  int offset = 0;
  while (count > 0) {
    // A read may span packets. With packets of 5 and 7 bytes, a read of 8 takes all 5, then 3 of
    // the second, and leaves the index at 3 with 4 bytes for the next read.
    if (!s->_lastKcpBufferOwner) {
      TKCP::Packet packet = co_await s->_kcpClient.ReadAsync();
      s->_lastKcpBufferOwner = packet.Adopt();
      s->_lastKcpBufferSize = packet.length;
      s->_lastKcpBufferReadIndex = 0;
    }
    const int length = std::min(s->_lastKcpBufferSize - s->_lastKcpBufferReadIndex, count);
    if (length > 0) {
      std::memcpy(result.data() + offset, s->_lastKcpBufferOwner.data() + s->_lastKcpBufferReadIndex,
                  static_cast<std::size_t>(length));
    }
    offset += length;
    count -= length;
    s->_lastKcpBufferReadIndex += length;
    // An empty packet also ends here: length is 0 and 0 >= 0 drops it, so the loop waits for the
    // next one instead of spinning.
    if (s->_lastKcpBufferReadIndex >= s->_lastKcpBufferSize) {
      s->_lastKcpBufferOwner.Reset();
      s->_lastKcpBufferReadIndex = 0;
      s->_lastKcpBufferSize = 0;
    }
  }
  // Gives up ownership without freeing the block; the awaiting caller must adopt it.
  co_return result.Release();
}

void KcpConnection::Send(const std::uint8_t* buffer, int offset, int count) {
  _state->_kcpClient.Send(std::span<const std::uint8_t>(buffer + offset, static_cast<std::size_t>(count)));
}

void KcpConnection::Send(std::span<const std::uint8_t> block) { _state->_kcpClient.Send(block); }

namespace {
template <class F>
Task<void> AsTask(F&& send) {
  // The send has finished before this returns, so the callers' lambdas may capture by reference. A
  // throw becomes a failed task, seen when awaited.
  try {
    send();
  } catch (...) {
    return Task<void>::FromException(std::current_exception());
  }
  return Task<void>::CompletedTask();
}
}  // namespace

Task<void> KcpConnection::SendAsync(const std::uint8_t* buffer, int offset, int count) {
  return AsTask([&] { Send(buffer, offset, count); });
}
Task<void> KcpConnection::SendAsync(std::span<const std::uint8_t> block) {
  return AsTask([&] { Send(block); });
}
Task<void> KcpConnection::SendAsync(const TKCP::MemoryFiller& context) {
  return AsTask([&] { _state->_kcpClient.Send(context); });
}

Task<void> KcpConnection::CloseAsync() {
  auto s = _state;
  LiveFrames::Scope live(s->frames);
  // Drops the unread tail, so a later read does not begin with bytes left from before the close.
  s->_lastKcpBufferOwner.Reset();
  s->_lastKcpBufferSize = 0;
  s->_lastKcpBufferReadIndex = 0;
  co_await s->_kcpClient.DisconnectAsync();
}

void KcpConnection::setFrameCounter(LiveFrames::Counter counter) {
  // Copied before the move below, so this object's coroutines and the client's join the same
  // count.
  _state->frames = counter;
  _state->_kcpClient.setFrameCounter(std::move(counter));
}

std::int64_t KcpConnection::PendingSendBytes() const { return _state->_kcpClient.kcpClient().PendingSendBytes(); }

// ---- KcpConnectionLogger ----

KcpConnection::KcpConnectionLogger::KcpConnectionLogger() { logger(); }

VK::Log4Tarn::ConditionalLogger& KcpConnection::KcpConnectionLogger::logger() {
  static VK::Log4Tarn::ConditionalLogger& l = VK::Log4Tarn::LogFactory::GetConditionalLogger("NetEngine.KcpConnection");
  return l;
}

namespace {
int Level() { return static_cast<int>(KcpConnection::KcpConnectionLogger::logger().innerLogger()->level()); }
void SetLevel(LogLevel level) { KcpConnection::KcpConnectionLogger::logger().innerLogger()->set_level(level); }
}  // namespace

// A higher level number lets more through: at 5, warnings (above 3) and errors (above 1) are on,
// while plain messages (above 7) are off.
bool KcpConnection::KcpConnectionLogger::isLogEnable() const { return Level() > 7; }
bool KcpConnection::KcpConnectionLogger::isWarnEnable() const { return Level() > 3; }
bool KcpConnection::KcpConnectionLogger::isErrorEnable() const { return Level() > 1; }
void KcpConnection::KcpConnectionLogger::setIsLogEnable(bool) { SetLevel(LogLevel::All); }
void KcpConnection::KcpConnectionLogger::setIsWarnEnable(bool) {
  if (Level() <= static_cast<int>(LogLevel::Warn)) SetLevel(LogLevel::Warn);
}
void KcpConnection::KcpConnectionLogger::setIsErrorEnable(bool) {
  if (Level() <= static_cast<int>(LogLevel::Error)) SetLevel(LogLevel::Error);
}
void KcpConnection::KcpConnectionLogger::ErrorFormat(std::string_view format, std::span<const engine::Value> args) {
  logger().Error(engine::FormatValues(format, args));
}

}  // namespace NetEngine

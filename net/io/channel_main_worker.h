#pragma once
// ChannelMainWorker: the one connection of a game client to its game server.
// It resolves the host once per configuration and takes its addresses in turn,
// opens a transport of its ConnectionType (TCP or reliable UDP), numbers and
// frames outgoing messages through a MessageSender, runs the receive loop that
// decodes frames and dispatches them (replies to their waiters, server
// requests answered at once with an empty Response, kicks answered with a
// LogoutReply), times waits out, and shuts itself down through one shared
// disconnect task.
//
// Main thread only: every awaited socket operation resumes there. The channel
// is a shared object; the receive loop keeps it alive while it runs.
//
// A time-out belongs to the connection it was started on: one left over from
// an earlier connection never completes a newer request that got the same
// index. Incoming lengths below the 9-byte header or above maxMessageLength
// end the connection before any byte of the body is read.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/async/timer.h"
#include "logging/log4tarn/conditional_logger.h"
#include "net/connection/i_connection.h"
#include "net/io/live_frames.h"
#include "net/io/message_sender.h"
#include "net/io/task_complete_source_manager.h"
#include "net/protocol/frame.h"
#include "net/protocol/messages.h"
#include "net/tkcp/tkcp_client.h"
#include "platform/engine/base/delegate.h"
#include "platform/engine/threading/sync_context.h"

namespace NetEngine::io {

enum class ConnectionType : std::int32_t { TCP = 0, KCP = 1 };

// A send refused because the bytes already waiting to leave would pass the
// channel's send-queue limit (a peer that does not read); the channel breaks
// the connection with it.
class SendQueueFullError : public std::runtime_error {
 public:
  SendQueueFullError(std::int64_t waiting, std::int64_t limit);
};

// A multicast event without arguments: handlers are added and removed by
// swapping the whole list atomically; raising walks a snapshot.
class ChannelEvent {
 public:
  using Handler = engine::Delegate<void()>;
  void Add(Handler handler);
  void Remove(const Handler& handler);
  void Raise() const;
  int Count() const;

 private:
  std::atomic<std::shared_ptr<const std::vector<Handler>>> _handlers{std::make_shared<const std::vector<Handler>>()};
};

class ChannelMainWorker : public std::enable_shared_from_this<ChannelMainWorker> {
 public:
  using TMessagePtr = std::shared_ptr<session::TMessage>;
  template <class M>
  using Listener = std::function<void(const std::shared_ptr<M>&)>;

  static VK::Log4Tarn::ConditionalLogger& logger();

  explicit ChannelMainWorker(ConnectionType type);
  ~ChannelMainWorker();
  ChannelMainWorker(const ChannelMainWorker&) = delete;
  ChannelMainWorker& operator=(const ChannelMainWorker&) = delete;

  TKCP::TkcpOptions& kcpOptions();
  ConnectionType connectionType() const { return _connectionType; }

  void Config(const std::string& host, int port);
  const std::string& host() const { return _host; }
  int port() const { return _port; }

  std::int32_t userID() const { return _userId; }
  void userID(std::int32_t value);

  void ReqServerPushListener(Listener<session::Request> listener) { _onServerPush = std::move(listener); }
  void RegServerPublishListener(Listener<session::Publish> listener) { _onServerPublish = std::move(listener); }
  void RegServerRoomListener(Listener<session::RoomMsg> listener) { _onRoomMsg = std::move(listener); }
  void RegOnKickDown(Listener<session::LogoutRequest> listener) { _onKickDown = std::move(listener); }

  ChannelEvent onConnectSuccess;
  ChannelEvent onConnectError;
  ChannelEvent onConnectionBroken;

  bool IsConneted() const;
  VK::Async::Task<void> StartAsync();

  std::int32_t bytesCountUpload() const;
  std::int32_t bytesCountDownload() const;
  std::int32_t totalBufferCount() const { return 0; }
  std::int32_t totalBufferCapacityBytes() const { return 0; }
  float simulateLatency() const { return 0; }
  void simulateLatency(float) {}

  // Socket error 10057 when not connected.
  void AssertConnected() const;
  VK::Async::Task<void> SendRequestAsync(session::TMessage& message);
  // Sends without waiting; the index is stamped before this returns. A failed
  // send is reported to nobody.
  void QueueSendRequest(session::TMessage& message);
  VK::Async::Task<TMessagePtr> WaitResponseAsync(std::int32_t msgIndex);
  // Completes the waiter with no message after the time-out, unless it was
  // completed before or the connection changed since.
  void TimeoutAfterSeconds(std::int32_t taskId, std::int64_t timeoutSeconds);
  // A one-way message (the index stays as it is). Without a sender it fails
  // with socket error 10057; a failed send is reported to nobody.
  void QueueSendInfo(session::TMessage& message);

  void BreakConnection();
  void Disconnect();
  VK::Async::Task<void> DisconnectAsync();
  bool Cancel(std::int32_t msgIdx) { return _taskSourceManager.TrySetCanceled(msgIdx); }
  bool IsPending(std::int32_t msgIdx) const { return _taskSourceManager.IsPending(msgIdx); }

  // ---- host-side settings (not part of the script surface) ----
  // The largest message length the receive loop accepts.
  void setMaxMessageLength(std::int32_t length) { _maxMessageLength = length; }
  std::int32_t maxMessageLength() const { return _maxMessageLength; }
  // How many bytes may wait in the transport to leave (what each waiting write
  // holds included). A send past it, an automatic answer included, fails with
  // SendQueueFullError and breaks the connection; with nothing waiting any
  // frame may go.
  void setMaxSendQueueBytes(std::int64_t bytes) { _maxSendQueueBytes = bytes; }
  std::int64_t maxSendQueueBytes() const { return _maxSendQueueBytes; }
  static constexpr std::int64_t kDefaultMaxSendQueueBytes = 4 * 1024 * 1024;
  // What waits in the transport now (0 without one).
  std::int64_t pendingSendBytes() const { return _connection ? _connection->PendingSendBytes() : 0; }
  // The timer of the reply time-outs (null: the default timer).
  void setTimer(VK::Async::ITimer* timer) { _timer = timer; }
  // The TCP socket's send buffer for the next connect (0: the system's own).
  void setTcpSendBufferBytes(int bytes) { _tcpSendBufferBytes = bytes; }
  // How long a TCP connect may take.
  void setConnectTimeoutMs(int ms) { _connectTimeoutMs = ms; }
  // The address the next connect uses, and the resolved list (tests).
  const std::vector<std::string>& addressPool() const { return _addressPool; }
  int addressIndex() const { return _addressIndex; }
  // Bumped by every successful connect.
  std::uint64_t generation() const { return _generation; }
  // Whether a receive loop is still running (it ends a frame or so after the transport closed).
  bool receiving() const { return _receiveLoops > 0; }
  // Coroutine frames of this connection still running or suspended (its
  // client's flows, the channel's, its transports'), and the count they join.
  int liveFrames() const { return LiveFrames::Read(_frames); }
  const LiveFrames::Counter& frames() const { return _frames; }
  // Pending waiters (tests and diagnostics).
  int pendingCount() const { return _taskSourceManager.Count(); }

 private:
  VK::Async::Task<void> LookupAddressAsync();
  VK::Async::Task<void> ConnectAsync();
  std::string getAddress();
  static VK::Async::Task<void> StartReceiveLoop(std::shared_ptr<ChannelMainWorker> self,
                                                std::shared_ptr<IConnection> connection);
  static VK::Async::Task<void> DisconnectInternal(std::shared_ptr<ChannelMainWorker> self);
  static VK::Async::Task<void> DisconnectShared(std::shared_ptr<ChannelMainWorker> self);
  void DispatchRecvMessage(const TMessagePtr& message);
  // The decoded-message records of the receive loop, one idle record per type:
  // a record nobody kept after its dispatch decodes the next message of its
  // type in place, its byte buffers at the capacity they grew to.
  TMessagePtr TakeSpareMessage(std::uint8_t type);
  void ParkMessage(TMessagePtr& message);
  void OnKickDown(const std::shared_ptr<session::LogoutRequest>& kick);
  void OnConnectionBroken();
  void CheckSendQueue(const session::TMessage& message);
  // Joins the channel to the teardown of the engine whose main thread starts
  // the connection (once per engine).
  void Register();

  bool _disconnecting = false;
  std::vector<std::string> _addressPool;
  bool _addressesLooked = false;
  int _addressIndex = 0;
  std::shared_ptr<IConnection> _connection;
  std::int32_t _userId = 0;
  std::string _host;
  int _port = 0;
  std::shared_ptr<MessageSender> _sender;
  Listener<session::LogoutRequest> _onKickDown;
  ConnectionType _connectionType;
  TaskCompleteSourceManager<TMessagePtr> _taskSourceManager;
  std::unique_ptr<TKCP::TkcpOptions> _kcpOptions;
  Listener<session::Request> _onServerPush;
  Listener<session::Publish> _onServerPublish;
  Listener<session::RoomMsg> _onRoomMsg;
  std::atomic<std::uint32_t> _receivedBytesCount{0};
  std::optional<VK::Async::Task<void>> _disconnectTask;

  std::int32_t _maxMessageLength = session::kDefaultMaxMessageLength;
  std::int64_t _maxSendQueueBytes = kDefaultMaxSendQueueBytes;
  bool _inDispatch = false;
  bool _tearingDown = false;
  engine::SyncContext* _home = nullptr;
  LiveFrames::Counter _frames = LiveFrames::Make();
  VK::Async::ITimer* _timer = nullptr;
  int _connectTimeoutMs = 10000;
  int _tcpSendBufferBytes = 0;
  std::uint64_t _generation = 0;
  int _receiveLoops = 0;
  // Reused for the automatic replies, which are filled before the send returns.
  session::Response _autoResponse;
  session::LogoutReply _autoLogoutReply;
  std::array<TMessagePtr, 0x42> _spareMessages;  // indexed by type byte
};

}  // namespace NetEngine::io

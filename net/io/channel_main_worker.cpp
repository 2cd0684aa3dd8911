#include "net/io/channel_main_worker.h"

#include <arpa/inet.h>

#include <chrono>
#include <coroutine>
#include <limits>
#include <mutex>
#include <thread>

#include "logging/log4tarn/log_factory.h"
#include "net/connection/kcp_connection.h"
#include "net/connection/tcp_connection.h"
#include "net/io/live_frames.h"
#include "net/protocol/codec_errors.h"
#include "net/protocol/message_factory.h"
#include "net/socket/posix_socket.h"
#include "net/tkcp/socket_error.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/threading/sync_context.h"

namespace NetEngine::io {

using session::MessageType;
using TKCP::SocketError;
using VK::Async::Task;
using VK::Async::TaskCompletionSource;

// ---- ChannelEvent ----

void ChannelEvent::Add(Handler handler) {
  if (handler.IsEmpty()) return;
  auto current = _handlers.load();
  for (;;) {
    auto next = std::make_shared<std::vector<Handler>>(*current);
    next->push_back(handler);
    std::shared_ptr<const std::vector<Handler>> desired = std::move(next);
    if (_handlers.compare_exchange_weak(current, desired)) return;
  }
}

void ChannelEvent::Remove(const Handler& handler) {
  auto current = _handlers.load();
  for (;;) {
    auto next = std::make_shared<std::vector<Handler>>(*current);
    for (std::size_t i = next->size(); i-- > 0;) {
      if ((*next)[i] == handler) {
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    std::shared_ptr<const std::vector<Handler>> desired = std::move(next);
    if (_handlers.compare_exchange_weak(current, desired)) return;
  }
}

void ChannelEvent::Raise() const {
  auto snapshot = _handlers.load();
  for (auto& handler : *snapshot) {
    if (handler.IsAlive()) handler();
  }
}

int ChannelEvent::Count() const { return static_cast<int>(_handlers.load()->size()); }

// ---- SendQueueFullError ----

SendQueueFullError::SendQueueFullError(std::int64_t waiting, std::int64_t limit)
    : std::runtime_error("send queue full: " + std::to_string(waiting) + " bytes wait to leave, the limit is " +
                         std::to_string(limit)) {}

// ---- the engine's teardown ----

void ChannelMainWorker::Register() {
  if (_home == engine::SyncContext::Current()) return;
  _home = engine::SyncContext::Current();
  // Every connection ends at once: nothing is dispatched any more and a close
  // does not wait for queued writes; then the teardown drains the main thread
  // until the last frame of the connection has finished.
  std::weak_ptr<ChannelMainWorker> weak = weak_from_this();
  LiveFrames::Watch(_frames, weak, [weak] {
    auto channel = weak.lock();
    if (!channel) return;
    channel->_home = nullptr;
    channel->_tearingDown = true;
    channel->Disconnect();
    if (channel->_connection) channel->_connection->Abort();
  });
}

// ---- ChannelMainWorker ----

VK::Log4Tarn::ConditionalLogger& ChannelMainWorker::logger() {
  static VK::Log4Tarn::ConditionalLogger& l =
      VK::Log4Tarn::LogFactory::GetConditionalLogger("NetEngine.io.ChannelMainWorker");
  return l;
}

ChannelMainWorker::ChannelMainWorker(ConnectionType type) : _connectionType(type) {}

ChannelMainWorker::~ChannelMainWorker() = default;

TKCP::TkcpOptions& ChannelMainWorker::kcpOptions() {
  if (!_kcpOptions) _kcpOptions = std::make_unique<TKCP::TkcpOptions>();
  return *_kcpOptions;
}

void ChannelMainWorker::Config(const std::string& host, int port) {
  _host = host;
  _port = port;
  _addressPool.clear();
  _addressesLooked = false;
}

void ChannelMainWorker::userID(std::int32_t value) {
  _userId = value;
  if (_sender) _sender->uid(value);
}

bool ChannelMainWorker::IsConneted() const { return _connection && _connection->Connected(); }

std::int32_t ChannelMainWorker::bytesCountUpload() const { return _sender ? _sender->totalSendBytes() : 0; }

std::int32_t ChannelMainWorker::bytesCountDownload() const {
  return _sender ? static_cast<std::int32_t>(_receivedBytesCount.load()) : 0;
}

void ChannelMainWorker::AssertConnected() const {
  if (!IsConneted()) throw SocketError(TKCP::NotConnected);
}

Task<void> ChannelMainWorker::LookupAddressAsync() {
  LiveFrames::Scope live(_frames);
  if (_addressesLooked) co_return;
  auto self = shared_from_this();
  const std::string host = self->_host;
  std::vector<std::string> found;
  in_addr literal{};
  if (::inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    found.push_back(host);
  } else {
    // The resolver blocks: it runs on a thread of its own and resumes here.
    TaskCompletionSource<std::vector<std::string>> done;
    std::thread([host, done] {
      try {
        done.TrySetResult(Sockets::ResolveAllIPv4(host));
      } catch (...) {
        done.TrySetException(std::current_exception());
      }
    }).detach();
    found = co_await done.Task();
  }
  if (self->_host == host) {
    self->_addressPool = std::move(found);
    self->_addressesLooked = true;
  } else {
    // Config changed the host meanwhile: this answer is for the old one.
    throw SocketError(11001, "No such host is known.");
  }
}

std::string ChannelMainWorker::getAddress() {
  if (_addressPool.empty()) throw engine::InvalidOperationError("The host has no address to connect to.");
  int index = _addressIndex + 1;
  if (index >= static_cast<int>(_addressPool.size())) index = 0;
  _addressIndex = index;
  return _addressPool[static_cast<std::size_t>(index)];
}

Task<void> ChannelMainWorker::ConnectAsync() {
  LiveFrames::Scope live(_frames);
  auto self = shared_from_this();
  self->_disconnecting = false;
  if (self->IsConneted()) throw SocketError(TKCP::IsConnected);
  // A disconnect of the previous connection still closing is not this one's:
  // a later Disconnect must start its own.
  self->_disconnectTask.reset();
  const std::string address = self->getAddress();
  std::shared_ptr<IConnection> connection;
  if (self->_connectionType == ConnectionType::TCP) {
    auto tcp = std::make_shared<TcpConnection>();
    tcp->setTtl(100);
    tcp->setConnectTimeoutMs(self->_connectTimeoutMs);
    tcp->setSendBufferBytes(self->_tcpSendBufferBytes);
    connection = std::move(tcp);
  } else {
    connection = std::make_shared<KcpConnection>(self->kcpOptions());
  }
  connection->setFrameCounter(self->_frames);
  self->_connection = connection;
  std::exception_ptr failure;
  try {
    co_await connection->ConnectAsync(address, self->_port);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure && self->_connection != connection) {
    // Disconnected (or connected anew) while this connect was under way: the
    // connection is no longer the channel's, so it is closed, not reported open.
    try {
      co_await connection->CloseAsync();
    } catch (...) {
    }
    failure = std::make_exception_ptr(SocketError(TKCP::ConnectionAborted));
  }
  if (failure) {
    self->onConnectError.Raise();
    std::rethrow_exception(failure);
  }
  self->onConnectSuccess.Raise();
}

Task<void> ChannelMainWorker::StartAsync() {
  LiveFrames::Scope live(_frames);
  auto self = shared_from_this();
  self->_tearingDown = false;
  self->Register();
  co_await self->LookupAddressAsync();
  co_await self->ConnectAsync();
  if (self->IsConneted()) {
    ++self->_generation;
    self->_sender = std::make_shared<MessageSender>(self->_connection);
    VK::Async::Forget(StartReceiveLoop(self, self->_connection));
  }
}

namespace {

// Resumes the awaiting frame later on the main thread (in the running drain
// when there is one), so what started it finishes first.
struct ResumeLater {
  bool await_ready() const noexcept { return engine::SyncContext::Current() == nullptr; }
  void await_suspend(std::coroutine_handle<> handle) const { VK::Async::detail::PostToMainThread(handle); }
  void await_resume() const noexcept {}
};

// Disposes the decoded message when the iteration ends, however it ends.
struct DisposeAfter {
  std::shared_ptr<session::TMessage>& message;
  ~DisposeAfter() {
    if (message && !message->isDisposed()) message->Dispose();
  }
};

}  // namespace

Task<void> ChannelMainWorker::StartReceiveLoop(std::shared_ptr<ChannelMainWorker> self,
                                               std::shared_ptr<IConnection> connection) {
  LiveFrames::Scope live(self->_frames);
  struct Running {
    int& count;
    explicit Running(int& c) : count(c) { ++count; }
    ~Running() { --count; }
  } running(self->_receiveLoops);
  // The connect that started the loop completes first (its caller learns of
  // the connection before any message, or its loss, is reported): a read may
  // be served at once from what has already arrived.
  co_await ResumeLater{};
  while (self->_connection == connection && connection->Connected()) {
    std::exception_ptr failure;
    try {
      kcp::BufferOwner head(co_await connection->ReadAsync(4));
      const std::int32_t length =
          session::ReadFrameLength(head.Memory().first(session::kFramePrefixLength), self->_maxMessageLength);
      head.Reset();
      self->_receivedBytesCount.fetch_add(4u);
      if (length < session::TMessage::kHeaderLength) {
        throw session::DecodeError(session::DecodeFault::BadLength,
                                   "frame length " + std::to_string(length) + " is shorter than the 9-byte header");
      }
      kcp::BufferOwner body(co_await connection->ReadAsync(length));
      self->_receivedBytesCount.fetch_add(static_cast<std::uint32_t>(length));
      std::shared_ptr<session::TMessage> message;
      DisposeAfter dispose{message};
      const auto frame = body.Memory().first(static_cast<std::size_t>(length));
      message = self->TakeSpareMessage(frame[0]);
      if (message) {
        message->DeserializeFrom(frame);
      } else {
        message = session::MessageFactory::fromMemory(frame);
      }
      body.Reset();  // the message owns copies of its bytes
      if (self->_tearingDown) co_return;  // the engine is going: nobody is told any more
      self->DispatchRecvMessage(message);
      if (!message->isDisposed()) message->Dispose();
      self->ParkMessage(message);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    try {
      std::rethrow_exception(failure);
    } catch (const engine::OperationCanceledError&) {
      co_return;  // the transport was closed or disabled
    } catch (const SocketError& e) {
      if (e.ErrorCode() != TKCP::ConnectionAborted) {
        logger().Error("receive loop end by exception " + engine::DescribeError(e));
      }
    } catch (const std::exception& e) {
      logger().Error("unexpected exception :" + engine::DescribeError(e));
    } catch (...) {
      logger().Error(std::string("unexpected exception :unknown error"));
    }
    self->OnConnectionBroken();
    co_return;
  }
}

ChannelMainWorker::TMessagePtr ChannelMainWorker::TakeSpareMessage(std::uint8_t type) {
  if (type >= _spareMessages.size()) return nullptr;
  TMessagePtr message = std::move(_spareMessages[type]);
  if (message) message->Reuse();
  return message;
}

void ChannelMainWorker::ParkMessage(TMessagePtr& message) {
  // Only a record nobody kept is taken back: whoever holds one may read it
  // for as long as they like. Everything that receives a message (waiters,
  // listeners, runner tasks) lets it go on the main thread, as this does.
  const auto type = static_cast<std::size_t>(message->msgType);
  if (type < _spareMessages.size() && message.use_count() == 1) _spareMessages[type] = std::move(message);
}

void ChannelMainWorker::DispatchRecvMessage(const TMessagePtr& message) {
  struct Dispatching {
    bool& flag;
    explicit Dispatching(bool& f) : flag(f) { flag = true; }
    ~Dispatching() { flag = false; }
  } dispatching(_inDispatch);
  switch (message->msgType) {
    case MessageType::Request: {
      auto request = std::static_pointer_cast<session::Request>(message);
      _autoResponse.userId = _userId;
      _autoResponse.msgIdx = request->msgIdx;
      QueueSendInfo(_autoResponse);
      if (_onServerPush) _onServerPush(request);
      break;
    }
    case MessageType::LogonReply:
    case MessageType::Response:
    case MessageType::ResendResponse:
    case MessageType::Pong: _taskSourceManager.TrySetResult(message->msgIdx, message); break;
    case MessageType::LogoutRequest: OnKickDown(std::static_pointer_cast<session::LogoutRequest>(message)); break;
    case MessageType::Publish:
      if (_onServerPublish) _onServerPublish(std::static_pointer_cast<session::Publish>(message));
      break;
    case MessageType::RoomMsg:
      if (_onRoomMsg) _onRoomMsg(std::static_pointer_cast<session::RoomMsg>(message));
      break;
    default: break;
  }
}

void ChannelMainWorker::OnKickDown(const std::shared_ptr<session::LogoutRequest>& kick) {
  _autoLogoutReply.userId = _userId;
  _autoLogoutReply.msgIdx = kick->msgIdx;
  QueueSendInfo(_autoLogoutReply);
  if (_onKickDown) _onKickDown(kick);
}

void ChannelMainWorker::CheckSendQueue(const session::TMessage& message) {
  if (!_connection) return;
  const std::int64_t waiting = _connection->PendingSendBytes();
  if (waiting <= 0) return;  // with nothing waiting, a frame of any size may go
  std::int64_t frame = static_cast<std::int64_t>(session::kFramePrefixLength);
  try {
    frame = session::FrameLength(message);
  } catch (...) {
    // not encodable: the send itself fails, as it would anyway
  }
  if (waiting + frame <= _maxSendQueueBytes) return;
  SendQueueFullError error(waiting, _maxSendQueueBytes);
  // Inside the receive loop the error ends the loop, which logs it and breaks
  // the connection; anywhere else that happens here, before the caller hears of it.
  if (!_inDispatch) {
    logger().Error(std::string(error.what()));
    OnConnectionBroken();
  }
  throw error;
}

Task<void> ChannelMainWorker::SendRequestAsync(session::TMessage& message) {
  AssertConnected();
  if (!_sender) throw SocketError(TKCP::NotConnected);
  CheckSendQueue(message);
  return _sender->SendRequestAsync(message);
}

void ChannelMainWorker::QueueSendRequest(session::TMessage& message) {
  Task<void> send = SendRequestAsync(message);
  (void)send;  // a failed send is reported to nobody
}

Task<ChannelMainWorker::TMessagePtr> ChannelMainWorker::WaitResponseAsync(std::int32_t msgIndex) {
  AssertConnected();
  return _taskSourceManager.WaitAsync(msgIndex);
}

void ChannelMainWorker::QueueSendInfo(session::TMessage& message) {
  if (!_sender) throw SocketError(TKCP::NotConnected);
  CheckSendQueue(message);
  Task<void> send = _sender->SendInfoAsync(message);
  (void)send;
}

void ChannelMainWorker::TimeoutAfterSeconds(std::int32_t taskId, std::int64_t timeoutSeconds) {
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
  const std::int64_t seconds = timeoutSeconds < 0 ? 0 : (timeoutSeconds > kMaxSeconds ? kMaxSeconds : timeoutSeconds);
  // A plain timer callback, not an awaiting frame: a time-out that never falls
  // due (the timer went away) leaves nothing behind.
  std::weak_ptr<ChannelMainWorker> weak = weak_from_this();
  const std::uint64_t generation = _generation;
  auto fire = [weak, taskId, generation] {
    auto channel = weak.lock();
    if (!channel || channel->_generation != generation) return;
    channel->_taskSourceManager.TrySetResult(taskId, nullptr);
  };
  if (seconds == 0) {
    fire();
    return;
  }
  VK::Async::ITimer& timer = _timer ? *_timer : VK::Async::DefaultTimer();
  timer.Schedule(std::chrono::milliseconds(seconds * 1000), [fire] {
    if (VK::Async::detail::OnMainThread()) {
      fire();
    } else {
      // Never through a raw context pointer: the engine may be shutting down on the main thread.
      engine::SyncContext::PostToCurrent(fire);
    }
  });
}

void ChannelMainWorker::BreakConnection() {
  if (!_disconnecting && IsConneted()) OnConnectionBroken();
}

void ChannelMainWorker::OnConnectionBroken() {
  Disconnect();
  onConnectionBroken.Raise();
}

void ChannelMainWorker::Disconnect() {
  Task<void> disconnect = DisconnectAsync();
  (void)disconnect;  // its outcome is observed and ignored
}

Task<void> ChannelMainWorker::DisconnectAsync() { return DisconnectShared(shared_from_this()); }

Task<void> ChannelMainWorker::DisconnectShared(std::shared_ptr<ChannelMainWorker> self) {
  LiveFrames::Scope live(self->_frames);
  if (!self->_disconnectTask) self->_disconnectTask = DisconnectInternal(self);
  Task<void> task = *self->_disconnectTask;
  std::exception_ptr failure;
  try {
    co_await task;
  } catch (...) {
    failure = std::current_exception();
  }
  if (self->_disconnectTask && self->_disconnectTask->State() == task.State()) self->_disconnectTask.reset();
  if (failure) std::rethrow_exception(failure);
}

Task<void> ChannelMainWorker::DisconnectInternal(std::shared_ptr<ChannelMainWorker> self) {
  LiveFrames::Scope live(self->_frames);
  self->_disconnecting = true;
  if (self->_sender) {
    self->_sender->Dispose();
    self->_sender.reset();
  }
  self->_taskSourceManager.ClearAndCancelAll();
  std::shared_ptr<IConnection> connection = self->_connection;
  if (!connection) co_return;
  if (connection->Connected()) {
    try {
      co_await connection->CloseAsync();
    } catch (...) {
    }
  }
  if (self->_connection == connection) self->_connection.reset();
}

}  // namespace NetEngine::io

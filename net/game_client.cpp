/*
 * Puts a callback-style client on top of one session channel. A public call that must wait starts
 * a detached coroutine, which holds a shared_ptr to the client until its callback has run. Events
 * raised by the channel go the other way: their handlers queue a task on the shared
 * TarnThreadRunner that holds only a weak_ptr and does nothing once the client is gone. Successful
 * connects enter a process-wide list that owns its clients until they shut down or break. The flag
 * _everConnected ties this together: it is set on connect and cleared before a deliberate close,
 * so a loss is reported once and a local shutdown is not reported as one.
 */
#include "net/game_client.h"

#include <algorithm>
#include <limits>

#include "net/io/live_frames.h"
#include "net/protocol/bin_utils.h"
#include "net/tarn_thread_runner.h"
#include "net/tkcp/socket_error.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

using NetEngine::Bytes;
using NetEngine::io::ChannelMainWorker;
using VK::Async::Task;
namespace session = NetEngine::session;

namespace {

// The list holds shared_ptrs, so a connected client stays alive even when its creator drops it;
// its destructor cannot run before it is removed here.
struct ClientStatics {
  // Insertion-ordered, no repeats.
  std::vector<std::shared_ptr<GameClient>> connected;
};

ClientStatics& Statics() {
  static ClientStatics* statics = [] {
    // Allocated once and never deleted, so the list stays usable during static destruction. The
    // reset hook empties the vector in place, which keeps the captured pointer and this function's
    // references valid.
    auto* s = new ClientStatics();
    engine::RegisterReset([s] { s->connected.clear(); });
    return s;
  }();
  return *statics;
}

const Bytes kSaveOpCode{1};
const Bytes kDoNotSaveOpCode{0};

// Keeps null (no value) distinct from an empty array, and gives the caller bytes that no longer
// depend on the pointer passed in.
std::optional<Bytes> Copy(const Bytes* bytes) {
  if (!bytes) return std::nullopt;
  return *bytes;
}

// The result points into the message, so it is valid only while the message lives. A null message,
// another message type and an absent payload all give null.
const Bytes* PayloadOf(const std::shared_ptr<session::TMessage>& message) {
  auto* raw = dynamic_cast<session::RawPayloadMessage*>(message.get());
  if (!raw || !raw->payload()) return nullptr;
  return &*raw->payload();
}

// Latency in seconds from a pong's echoed timestamp: half the round trip,
// truncated to whole milliseconds; the difference saturates.
float LatencyOf(std::int64_t now, std::int64_t sent) {
  // With now = 1250 and sent = 1000 the difference is 250, half is 125, and the result is 0.125; a
  // difference of 251 gives 0.125 too. An echoed timestamp later than now gives a negative
  // latency.
  std::int64_t diff;
  if (__builtin_sub_overflow(now, sent, &diff)) {
    // A subtraction overflows only when the operands lie far apart with opposite signs, so
    // comparing them tells which end of the range the true difference went past.
    diff = now < sent ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<float>(diff / 2) / 1000.0f;
}

}  // namespace

// ---- construction ----

std::shared_ptr<GameClient> GameClient::Create() { return std::make_shared<GameClient>(); }
std::shared_ptr<GameClient> GameClient::Create(ConnectionType type) { return std::make_shared<GameClient>(type); }
std::shared_ptr<GameClient> GameClient::Create(const std::string& debugName) {
  return std::make_shared<GameClient>(debugName);
}

GameClient::GameClient() : GameClient(ConnectionType::TCP) {}

// The other constructors delegate to this one, so the handlers are wired exactly once for each
// client.
GameClient::GameClient(ConnectionType type) : _session(std::make_shared<ChannelMainWorker>(type)) { Wire(); }

GameClient::GameClient(const std::string& debugName) : GameClient(ConnectionType::TCP) { _debugName = debugName; }

GameClient::~GameClient() {
  // Handlers are taken back before Disconnect, so nothing the disconnect raises can call into an
  // object already being destroyed.
  _session->onConnectionBroken.Remove(_brokenHandler);
  _session->RegOnKickDown(nullptr);
  _session->ReqServerPushListener(nullptr);
  _session->RegServerRoomListener(nullptr);
  _session->RegServerPublishListener(nullptr);
  _session->Disconnect();
}

void GameClient::Wire() {
  // The channel never outlives its listeners: the destructor takes them back.
  _brokenHandler = engine::Delegate<void()>::Keyed(this, 1, [this] { OnBroken(); });
  _session->onConnectionBroken.Add(_brokenHandler);
  // Captures a plain this because weak_from_this() is still empty while the constructor runs; that
  // is why the destructor has to unregister both handlers.
  _session->RegOnKickDown([this](const std::shared_ptr<session::LogoutRequest>& kick) { OnKick(kick); });
}

// Needs the client to be owned by a shared_ptr, as Create arranges; otherwise shared_from_this()
// throws std::bad_weak_ptr.
std::shared_ptr<GameClient> GameClient::Self() { return std::static_pointer_cast<GameClient>(shared_from_this()); }

// ---- the set of connected clients ----

void GameClient::AddConnected(const std::shared_ptr<GameClient>& client) {
  auto& set = Statics().connected;
  if (std::find(set.begin(), set.end(), client) == set.end()) set.push_back(client);
}

void GameClient::RemoveConnected(const GameClient* client) {
  auto& set = Statics().connected;
  set.erase(std::remove_if(set.begin(), set.end(), [&](const auto& c) { return c.get() == client; }), set.end());
}

void GameClient::ExitAllConnectedClients() {
  // The list is moved out first, so a disconnect that leads to changes in the shared list cannot
  // disturb this loop, and the local copy keeps the clients alive until it ends.
  auto clients = std::move(Statics().connected);
  Statics().connected.clear();
  for (auto& client : clients) {
    // Cleared before the disconnect, so that OnBroken returns early and no broken callback is
    // queued.
    client->_everConnected = false;
    client->_session->Disconnect();
  }
}

std::vector<std::shared_ptr<GameClient>> GameClient::allConnectedClients() { return Statics().connected; }

std::int32_t GameClient::connectClientsCount() { return static_cast<std::int32_t>(Statics().connected.size()); }

bool GameClient::active() { throw engine::NotImplementedError(); }

void GameClient::RunTarnTask(std::int32_t msgIndex, TarnThreadRunner::TarnTask::Action action) {
  TarnThreadRunner::Instance()->Run(TarnThreadRunner::TarnTask(msgIndex, std::move(action)));
}

// ---- operations ----

GameClient& GameClient::Config(const std::string& host, int port) {
  _session->Config(host, port);
  return *this;
}

// The flow takes the client as a by-value parameter, which is kept in the coroutine frame; a plain
// this would not keep the object alive across the await.
void GameClient::Connect(CompletedCallback onCompleted) { VK::Async::Forget(ConnectFlow(Self(), std::move(onCompleted))); }

Task<void> GameClient::ConnectFlow(std::shared_ptr<GameClient> self, CompletedCallback onCompleted) {
  NetEngine::LiveFrames::Scope live(self->_session->frames());
  std::optional<std::string> error;
  try {
    co_await self->_session->StartAsync();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  // Callbacks run outside the try, so an exception thrown by one is not mistaken for a failed
  // connect. The flag and the list are updated first, so a callback that calls ShutDown at once
  // undoes both.
  if (!error) {
    self->_everConnected = true;
    AddConnected(self);
    if (onCompleted) onCompleted(true, std::nullopt);
  } else if (onCompleted) {
    onCompleted(false, error);
  }
}

void GameClient::ShutDown() {
  _everConnected = false;
  _session->Disconnect();
  // Stays last: the list may hold the final reference, in which case this call destroys the client
  // and no member may be touched afterwards.
  RemoveConnected(this);
}

void GameClient::ShutDownAsync(TextCallback callback) { VK::Async::Forget(ShutDownFlow(Self(), std::move(callback))); }

Task<void> GameClient::ShutDownFlow(std::shared_ptr<GameClient> self, TextCallback callback) {
  NetEngine::LiveFrames::Scope live(self->_session->frames());
  // Done before the await, so the client is already off the list and a break during the close is
  // not reported.
  RemoveConnected(self.get());
  self->_everConnected = false;
  std::optional<std::string> error;
  try {
    co_await self->_session->DisconnectAsync();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (callback) callback(error);
}

void GameClient::DetectConnectionBroken() {
  // Lets a caller poll for a loss. A client that never connected, or whose loss was already
  // reported, does nothing here.
  if (_everConnected && !_session->IsConneted()) OnBroken();
}

void GameClient::OnBroken() {
  if (!_everConnected) return;
  // The channel event, the poll and a failed wait can all report the same loss; the first one
  // clears the flag and the rest return above. Leaving the list and the callback follow later, in
  // the queued task.
  _everConnected = false;
  std::weak_ptr<engine::HostObject> weak = weak_from_this();
  RunTarnTask(-1, [weak] {
    auto self = std::static_pointer_cast<GameClient>(weak.lock());
    if (!self) return;
    RemoveConnected(self.get());
    if (self->_onConnectionBroken) self->_onConnectionBroken();
  });
}

void GameClient::OnKick(const std::shared_ptr<session::LogoutRequest>& kick) {
  std::weak_ptr<engine::HostObject> weak = weak_from_this();
  RunTarnTask(-1, [weak, kick] {
    auto self = std::static_pointer_cast<GameClient>(weak.lock());
    if (!self) return;
    // The task holds the kick message, so the payload pointer is good for the length of the
    // callback. The client shuts down only after the callback has returned.
    if (self->_onKickDown) self->_onKickDown(kick->payload() ? &*kick->payload() : nullptr);
    self->ShutDown();
  });
}

void GameClient::OnPush(const std::shared_ptr<session::Request>& push) {
  std::weak_ptr<engine::HostObject> weak = weak_from_this();
  RunTarnTask(-1, [weak, push] {
    auto self = std::static_pointer_cast<GameClient>(weak.lock());
    if (self && self->_onReceiveServerPush) {
      // The error argument is always empty for a push. The message pointer is null when the push
      // has no body and must not be kept after the callback.
      self->_onReceiveServerPush(std::nullopt, push->message ? &*push->message : nullptr);
    }
  });
}

void GameClient::OnRoom(const std::shared_ptr<session::RoomMsg>& room) {
  std::weak_ptr<engine::HostObject> weak = weak_from_this();
  RunTarnTask(-1, [weak, room] {
    auto self = std::static_pointer_cast<GameClient>(weak.lock());
    if (self && self->_onReceiveRoomMsg) {
      self->_onReceiveRoomMsg(room->roomID, room->senderID, room->message ? &*room->message : nullptr);
    }
  });
}

void GameClient::OnPublish(const std::shared_ptr<session::Publish>&) {
  throw engine::NotImplementedError("Unimplemented function");
}

// Ends in one of two ways: sendError is set when the request did not go out, otherwise reply holds
// the answer or null. The message and both results are references into the caller's frame, so the
// caller must await this task at once and keep them alive.
Task<void> GameClient::RequestReply(std::shared_ptr<GameClient> self, session::TMessage& message,
                                    std::shared_ptr<session::TMessage>& reply, std::exception_ptr& sendError) {
  NetEngine::LiveFrames::Scope live(self->_session->frames());
  ChannelMainWorker& channel = *self->_session;
  Task<void> send;
  try {
    send = channel.SendRequestAsync(message);
  } catch (...) {
    sendError = std::current_exception();
    co_return;
  }
  // The index is stamped once the send is issued: the waiter is registered
  // now, so a reply that overtakes the send's completion is not lost.
  const std::int32_t index = message.msgIdx;
  std::optional<Task<std::shared_ptr<session::TMessage>>> wait;
  std::exception_ptr waitError;
  try {
    wait = channel.WaitResponseAsync(index);
  } catch (...) {
    // Held back so that the send is still awaited; if the send fails as well, its error is the one
    // reported.
    waitError = std::current_exception();
  }
  try {
    co_await send;
  } catch (...) {
    sendError = std::current_exception();
  }
  if (sendError) {
    // The waiter was registered before the send finished, so it has to be withdrawn when no reply
    // can be expected.
    channel.Cancel(index);
    co_return;
  }
  try {
    if (waitError) std::rethrow_exception(waitError);
    channel.AssertConnected();
    // The clock starts after the send has completed, so a slow send does not use up the time
    // allowed for the reply.
    channel.TimeoutAfterSeconds(index, RequesTimeOutSeconds);
    reply = co_await *wait;
  } catch (const engine::OperationCanceledError&) {
    reply = nullptr;  // cancelled: no reply, quietly
  } catch (...) {
    engine::Debug::LogException(std::current_exception());
    reply = nullptr;
  }
}

void GameClient::Logon(const Bytes* logonData, BytesCallback callback) {
  VK::Async::Forget(LogonFlow(Self(), Copy(logonData), std::move(callback)));
}

Task<void> GameClient::LogonFlow(std::shared_ptr<GameClient> self, std::optional<Bytes> data, BytesCallback callback) {
  NetEngine::LiveFrames::Scope live(self->_session->frames());
  session::LogonRequest request;
  request.payload(std::move(data));
  ChannelMainWorker& channel = *self->_session;
  std::shared_ptr<session::TMessage> reply;
  std::exception_ptr sendError;
  co_await RequestReply(self, request, reply, sendError);
  if (sendError) {
    engine::Debug::LogException(sendError);
    if (callback) callback(nullptr);
    co_return;
  }
  auto* logonReply = dynamic_cast<session::LogonReply*>(reply.get());
  // Without a LogonReply the user id stays as it was, but the listeners below are still
  // registered; only a failed send skips them.
  if (logonReply) {
    self->_userID = logonReply->userId;
    channel.userID(logonReply->userId);
  }
  // The client owns the channel and the channel keeps these listeners, so a shared_ptr captured
  // here would form a cycle and the client would never be destroyed.
  std::weak_ptr<engine::HostObject> weak = self->weak_from_this();
  channel.ReqServerPushListener([weak](const std::shared_ptr<session::Request>& push) {
    if (auto s = std::static_pointer_cast<GameClient>(weak.lock())) s->OnPush(push);
  });
  channel.RegServerPublishListener([weak](const std::shared_ptr<session::Publish>& publish) {
    if (auto s = std::static_pointer_cast<GameClient>(weak.lock())) s->OnPublish(publish);
  });
  channel.RegServerRoomListener([weak](const std::shared_ptr<session::RoomMsg>& room) {
    if (auto s = std::static_pointer_cast<GameClient>(weak.lock())) s->OnRoom(room);
  });
  if (callback) {
    const Bytes* payload = logonReply && logonReply->payload() ? &*logonReply->payload() : nullptr;
    callback(payload);
  }
}

// Reuses one request object, which the next call overwrites. Null data sends no message, while an
// empty array sends an empty one. The returned index is read after queueing and is what
// WaitResponseAsync and Cancel take.
std::int32_t GameClient::SendRequest(const Text& opcode, const Bytes* data) {
  _request.opCode(opcode);
  if (data) {
    if (!_request.message) _request.message.emplace();
    _request.message->assign(data->begin(), data->end());
  } else {
    _request.message.reset();
  }
  _session->QueueSendRequest(_request);
  return _request.msgIdx;
}

void GameClient::WaitResponseAsync(std::int32_t msgIndex, BytesCallback callback) {
  WaitResponseAsync(msgIndex, RequesTimeOutSeconds, std::move(callback));
}

void GameClient::WaitResponseAsync(std::int32_t msgIndex, std::int32_t timeoutSeconds, BytesCallback callback) {
  Wait(msgIndex, timeoutSeconds, std::move(callback), nullptr);
}

void GameClient::WaitResponseAsyncV2(std::int32_t msgIndex, std::int32_t timeoutSeconds, BytesErrorCallback callback) {
  Wait(msgIndex, timeoutSeconds, nullptr, std::move(callback));
}

// Callers fill just one of the two callbacks; if both were set, WaitFlow would call only the plain
// one.
void GameClient::Wait(std::int32_t msgIndex, std::int32_t timeoutSeconds, BytesCallback plain, BytesErrorCallback full) {
  VK::Async::Forget(WaitFlow(Self(), msgIndex, timeoutSeconds, std::move(plain), std::move(full)));
}

Task<void> GameClient::WaitFlow(std::shared_ptr<GameClient> self, std::int32_t msgIndex, std::int32_t timeoutSeconds,
                                BytesCallback plain, BytesErrorCallback full) {
  NetEngine::LiveFrames::Scope live(self->_session->frames());
  // Zero or a negative timeout becomes one second.
  if (timeoutSeconds < 1) timeoutSeconds = 1;
  ChannelMainWorker& channel = *self->_session;
  std::shared_ptr<session::TMessage> reply;
  std::optional<std::string> error;
  bool lost = false;
  try {
    Task<std::shared_ptr<session::TMessage>> wait = channel.WaitResponseAsync(msgIndex);
    channel.AssertConnected();
    channel.TimeoutAfterSeconds(msgIndex, timeoutSeconds);
    reply = co_await wait;
    // A null reply passes through; a reply of a type that cannot carry a payload is turned into an
    // error, which the handlers below pass on to the callback.
    if (reply && !dynamic_cast<session::RawPayloadMessage*>(reply.get())) {
      throw engine::InvalidCastError("The reply " + session::ToString(reply->msgType) + " carries no payload.");
    }
  } catch (const engine::OperationCanceledError& e) {
    error = e.what();
  } catch (const TKCP::SocketError& e) {
    if (e.ErrorCode() == TKCP::NotConnected) {
      lost = true;
    } else {
      engine::Debug::LogException(e);
    }
    error = e.what();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    error = e.what();
  }
  if (error) reply = nullptr;
  // Reported after the try and before the callback, so the client no longer counts as connected
  // when the callback runs.
  if (lost) self->OnBroken();
  if (plain) {
    // The plain callback gets null for a cancel, an error and a missing payload alike; only the
    // full one also receives the error text. Both pointers die with this frame's reply.
    plain(PayloadOf(reply));
  } else if (full) {
    full(PayloadOf(reply), error);
  }
}

void GameClient::Subscribe(const Text& topic) {
  if (!topic) throw engine::ArgumentNullError("topic");
  session::Subscribe message;
  message.payload(NetEngine::BinUtils::toBytes(*topic));
  _session->QueueSendInfo(message);
}

void GameClient::Unsubscribe(const Text& topic) {
  if (!topic) throw engine::ArgumentNullError("topic");
  session::Unsubscribe message;
  message.payload(NetEngine::BinUtils::toBytes(*topic));
  _session->QueueSendInfo(message);
}

void GameClient::Publish(const Text& topic, const Bytes* msg) {
  if (!topic) throw engine::ArgumentNullError("topic");
  session::Publish message;
  message.senderID = _session->userID();
  message.sequence = 0;
  message.topic = NetEngine::BinUtils::toBytes(*topic);
  // The length is taken from the converted bytes, not from the topic string, so it matches what is
  // sent.
  message.topicLength = static_cast<std::int16_t>(message.topic->size());
  message.message = Copy(msg);
  _session->QueueSendInfo(message);
}

bool GameClient::Cancel(std::int32_t msgIndex) {
  // A request still being waited for is cancelled in the channel; failing that, tasks queued under
  // its index are removed. False means neither was found.
  if (_session->Cancel(msgIndex)) return true;
  return TarnThreadRunner::Instance()->RemoveTasks(msgIndex);
}

void GameClient::SendRoomMsg(std::int32_t roomID, std::int32_t receiverID, bool save, const Bytes* message) {
  session::RoomMsg room;
  room.roomID = roomID;
  room.senderID = _session->userID();
  room.receiverID = receiverID;
  room.opCode = save ? kSaveOpCode : kDoNotSaveOpCode;
  // Must match the size of the two op code constants, which are one byte each.
  room.opCodeLength = 1;
  room.message = Copy(message);
  _session->QueueSendInfo(room);
}

// Acts on the runner shared by all clients, not on this one alone. Connect, logon, wait and ping
// callbacks are called straight from their flows and do not pass through it.
void GameClient::Pause() { TarnThreadRunner::Instance()->pauseTask(); }

void GameClient::Resume() { TarnThreadRunner::Instance()->resumeTask(); }

void GameClient::Ping() { VK::Async::Forget(PingFlow(Self())); }

Task<void> GameClient::PingFlow(std::shared_ptr<GameClient> self) {
  NetEngine::LiveFrames::Scope live(self->_session->frames());
  session::Ping ping;
  ping.sequence = static_cast<std::int32_t>(self->_pingSequence);
  self->_pingSequence += 1u;
  ping.timestamp = NetEngine::BinUtils::UnixTimeNow();
  std::shared_ptr<session::TMessage> reply;
  std::exception_ptr sendError;
  co_await RequestReply(self, ping, reply, sendError);
  if (sendError) {
    try {
      // A cancelled send is logged and ends the ping without a callback; any other send error
      // leaves through this coroutine's task, so the latency below is never computed from a failed
      // send.
      std::rethrow_exception(sendError);
    } catch (const engine::OperationCanceledError& e) {
      engine::Debug::Log("cancel ping async operation " + engine::DescribeError(e));
      co_return;
    }
  }
  auto* pong = dynamic_cast<session::Pong*>(reply.get());
  // With no pong, the full request timeout stands in as the latency, and the callback still runs.
  const float latency = pong ? LatencyOf(NetEngine::BinUtils::UnixTimeNow(), pong->timestamp)
                             : static_cast<float>(RequesTimeOutSeconds);
  self->_latencySeconds = latency;
  if (self->_onPong) self->_onPong(latency);
}

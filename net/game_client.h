#pragma once
// GameClient: the game-server client the scripts use. Each client owns one
// channel and turns its asynchronous operations into calls with callbacks:
// connect, log on, send a request and wait for its reply with a time-out,
// subscribe and publish, room messages, ping and latency, cancel, shut down.
// Pushes, room messages, kicks and the loss of the connection reach the
// listeners through TarnThreadRunner (task id -1), so pausing the runner holds
// them back. The clients whose connect succeeded are kept in one static set so
// that all of them can be shut down at once.
//
// Main thread only. Completion callbacks run at once in the continuation that
// completes them. Byte arguments of callbacks are views valid during the call
// (null: no bytes); texts are absent (nullopt) where the scripts see nil.
//
// keepKcpAlive: true switches the reliable-UDP keep-alive on for the next
// connect; false switches it off again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "net/io/channel_main_worker.h"
#include "net/tarn_thread_runner.h"
#include "platform/engine/base/value.h"

class GameClient : public engine::HostObject {
 public:
  using ConnectionType = NetEngine::io::ConnectionType;
  using Bytes = NetEngine::Bytes;
  using Text = std::optional<std::string>;
  using CompletedCallback = std::function<void(bool, const Text&)>;
  using BytesCallback = std::function<void(const Bytes*)>;
  using BytesErrorCallback = std::function<void(const Bytes*, const Text&)>;
  using TextCallback = std::function<void(const Text&)>;
  using PushListener = std::function<void(const Text& opCode, const Bytes* data)>;
  using RoomListener = std::function<void(std::int32_t roomId, std::int32_t senderId, const Bytes* data)>;
  using PongListener = std::function<void(float latency)>;
  using KickListener = std::function<void(const Bytes* data)>;
  using BrokenListener = std::function<void()>;

  static constexpr std::int32_t RequesTimeOutSeconds = 8;

  // Clients are shared objects (the set and the flows in flight hold them).
  static std::shared_ptr<GameClient> Create();
  static std::shared_ptr<GameClient> Create(ConnectionType type);
  static std::shared_ptr<GameClient> Create(const std::string& debugName);

  GameClient();
  explicit GameClient(ConnectionType type);
  explicit GameClient(const std::string& debugName);
  ~GameClient() override;

  // ---- static ----
  static void ExitAllConnectedClients();
  static std::vector<std::shared_ptr<GameClient>> allConnectedClients();
  static std::int32_t connectClientsCount();
  [[noreturn]] static bool active();
  // Wraps the action in a runner task with that id and hands it to the runner.
  static void RunTarnTask(std::int32_t msgIndex, TarnThreadRunner::TarnTask::Action action);

  // ---- properties ----
  float latency() const { return _latencySeconds; }
  const std::string& debugName() const { return _debugName; }
  const std::string& host() const { return _session->host(); }
  int port() const { return _session->port(); }
  bool isConnected() const { return _session->IsConneted(); }
  std::int32_t bytesCountSend() const { return _session->bytesCountUpload(); }
  std::int32_t bytesCountReceived() const { return _session->bytesCountDownload(); }
  float simulateLatency() const { return 0; }
  void simulateLatency(float) {}
  std::int32_t totalBufferCount() const { return 0; }
  std::int32_t totalBufferCapacityBytes() const { return 0; }
  void keepKcpAlive(bool value) { _session->kcpOptions().keepAlive = value; }

  // ---- operations ----
  GameClient& Config(const std::string& host, int port);
  void Connect(CompletedCallback onCompleted);
  void ShutDown();
  void ShutDownAsync(TextCallback callback);
  void BreakConnection() { _session->BreakConnection(); }
  void DetectConnectionBroken();
  void RegConnectionBroken(BrokenListener callback) { _onConnectionBroken = std::move(callback); }
  void RegServerPushListener(PushListener callback) { _onReceiveServerPush = std::move(callback); }
  void RegRoomMsgListener(RoomListener callback) { _onReceiveRoomMsg = std::move(callback); }
  void RegPongListener(PongListener callback) { _onPong = std::move(callback); }
  void RegKickDownListener(KickListener callback) { _onKickDown = std::move(callback); }
  void Logon(const Bytes* logonData, BytesCallback callback);
  // The index the request got; socket error 10057 when not connected. A
  // request without bytes gets an index and sends nothing.
  std::int32_t SendRequest(const Text& opcode, const Bytes* data);
  void WaitResponseAsync(std::int32_t msgIndex, BytesCallback callback);
  void WaitResponseAsync(std::int32_t msgIndex, std::int32_t timeoutSeconds, BytesCallback callback);
  void WaitResponseAsyncV2(std::int32_t msgIndex, std::int32_t timeoutSeconds, BytesErrorCallback callback);
  void Subscribe(const Text& topic);
  void Unsubscribe(const Text& topic);
  void Publish(const Text& topic, const Bytes* msg);
  bool IsPending(std::int32_t msgIndex) const { return _session->IsPending(msgIndex); }
  bool Cancel(std::int32_t msgIndex);
  void SendRoomMsg(std::int32_t roomID, std::int32_t receiverID, bool save, const Bytes* message);
  void Pause();
  void Resume();
  void Ping();

  // ---- host side ----
  NetEngine::io::ChannelMainWorker& channel() { return *_session; }
  std::int32_t pingSequence() const { return _pingSequence; }
  std::int32_t userID() const { return _userID; }
  std::string ToString() const override { return "GameClient(" + _debugName + ")"; }
  const engine::TypeInfo* GetTypeInfo() const override;

  // Registers GameClient, TarnThreadRunner and ConnectionType for scripts (once).
  static void RegisterTypes();

 private:
  std::shared_ptr<GameClient> Self();
  void Wire();
  void OnBroken();
  void OnKick(const std::shared_ptr<NetEngine::session::LogoutRequest>& kick);
  void OnPush(const std::shared_ptr<NetEngine::session::Request>& push);
  void OnRoom(const std::shared_ptr<NetEngine::session::RoomMsg>& room);
  void OnPublish(const std::shared_ptr<NetEngine::session::Publish>& publish);
  // Calls `plain` or, when it is empty, `full` with the outcome (each handed
  // over as it came, so no wrapper closure is made per wait).
  void Wait(std::int32_t msgIndex, std::int32_t timeoutSeconds, BytesCallback plain, BytesErrorCallback full);
  static VK::Async::Task<void> ConnectFlow(std::shared_ptr<GameClient> self, CompletedCallback onCompleted);
  static VK::Async::Task<void> LogonFlow(std::shared_ptr<GameClient> self, std::optional<Bytes> data,
                                         BytesCallback callback);
  static VK::Async::Task<void> WaitFlow(std::shared_ptr<GameClient> self, std::int32_t msgIndex,
                                        std::int32_t timeoutSeconds, BytesCallback plain, BytesErrorCallback full);
  static VK::Async::Task<void> PingFlow(std::shared_ptr<GameClient> self);
  // Sends a log-on or ping and waits for its reply with the default time-out
  // into `reply` (none on a wait error); a failed send lands in `sendError`.
  // The caller awaits at once (the references point into its frame).
  static VK::Async::Task<void> RequestReply(std::shared_ptr<GameClient> self, NetEngine::session::TMessage& message,
                                            std::shared_ptr<NetEngine::session::TMessage>& reply,
                                            std::exception_ptr& sendError);
  static VK::Async::Task<void> ShutDownFlow(std::shared_ptr<GameClient> self, TextCallback callback);
  static void AddConnected(const std::shared_ptr<GameClient>& client);
  static void RemoveConnected(const GameClient* client);

  std::shared_ptr<NetEngine::io::ChannelMainWorker> _session;
  float _latencySeconds = 0;
  BrokenListener _onConnectionBroken;
  PushListener _onReceiveServerPush;
  RoomListener _onReceiveRoomMsg;
  PongListener _onPong;
  KickListener _onKickDown;
  bool _everConnected = false;
  std::string _debugName = "Default";
  std::int32_t _userID = 0;
  std::uint32_t _pingSequence = 0;
  // Reused for every request: the sender has read it before SendRequest returns.
  NetEngine::session::Request _request;
  engine::Delegate<void()> _brokenHandler;
};

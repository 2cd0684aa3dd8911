#pragma once
// GameServer: the development game server over the TCP and reliable-UDP
// listeners on 127.0.0.1. It reads the game-server frames of each connection
// and answers them:
//   LogonRequest -> LogonReply with a fresh user id and the payload "welcome:" + the log-on payload
//   Request      -> Response with the request's index and its message as payload
//   Ping         -> Pong with the ping's sequence and timestamp
// Subscribe, Unsubscribe, Publish, RoomMsg, Response and LogoutReply from the
// clients are counted and the last of each kept for inspection. On command it
// pushes requests, room messages, kicks and publishes to every connection.
//
// Fault switches change the answers: none at all, late, with the wrong index,
// the connection closed instead, a bad length prefix, an unknown type, a
// truncated body, frames split byte by byte, several frames held and written at once.
//
// Thread-safe; answers are written from the listeners' threads, late answers
// from a timer thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/async/timer.h"
#include "net/protocol/bytes.h"
#include "net/protocol/messages.h"
#include "tools/devserver/kcp_listener.h"
#include "tools/devserver/tcp_listener.h"

namespace DevServer {

struct GameFaults {
  bool noReply = false;          // log-ons, requests and pings get no answer
  int lateReplyMs = 0;           // answers wait this long before they leave
  bool wrongIndex = false;       // answers carry their request's index + 1000
  bool closeOnRequest = false;   // a request closes the connection instead of being answered
  std::int32_t badLength = 0;    // non-zero: the length prefix of answers is this value
  bool unknownType = false;      // answers carry the type byte 0x05
  bool truncatedBody = false;    // answers are a Ping whose body is cut to 3 bytes (length prefix 12)
  bool splitBytes = false;       // every frame is written one byte per write
  int batch = 0;                 // answers are held until this many are waiting, then written at once
};

struct GameServerOptions {
  bool tcp = true;
  bool kcp = true;
  int tcpPort = 0;
  int udpPort = 0;
  KcpListenerOptions kcpOptions;
  GameFaults faults;
  std::int32_t firstUserId = 1001;
  // Called on the writing thread after each answer has been written (measurements).
  std::function<void()> onAnswerWritten;
  // Keep the last message of each type (tests); off, nothing is copied per message.
  bool keepLast = true;
};

class GameServer {
 public:
  using MessageType = NetEngine::session::MessageType;
  using Bytes = NetEngine::Bytes;

  explicit GameServer(GameServerOptions options = {});
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  void Start();
  void Stop();
  int TcpPort() const { return tcp_ ? tcp_->Port() : 0; }
  int UdpPort() const { return kcp_ ? kcp_->Port() : 0; }

  void SetFaults(const GameFaults& faults);
  GameFaults Faults() const;

  // ---- commands to every connection ----
  // A server Request with that op code and message, indexes counting from 0 per connection.
  void PushRequest(const std::optional<std::string>& opCode, const Bytes& message);
  // `count` server Requests written to each connection in one write.
  void PushRequests(int count, const Bytes& message);
  void SendRoomMsg(std::int32_t roomId, std::int32_t senderId, const Bytes& message);
  // A LogoutRequest (kick) with that payload.
  void Kick(const Bytes& payload);
  void PublishToAll(const std::string& topic, const Bytes& message);
  // Raw bytes to every connection, as they stand.
  void SendRaw(const Bytes& bytes);
  void CloseAll();

  int ConnectionCount() const;
  // Messages of a type received from clients so far.
  std::uint64_t Received(MessageType type) const;
  // The last message of a type received, and its frame as it arrived (null / empty before one).
  std::shared_ptr<NetEngine::session::TMessage> Last(MessageType type) const;
  Bytes LastFrame(MessageType type) const;
  // Frames that could not be decoded.
  std::uint64_t Malformed() const { return malformed_.load(); }

 private:
  struct Link;
  void OnBytes(Link& link, NetEngine::ByteSpan bytes, KcpListener::Session* session);
  void OnMessage(Link& link, NetEngine::ByteSpan frame, KcpListener::Session* session);
  void Answer(Link& link, NetEngine::session::TMessage& reply, KcpListener::Session* session);
  void Write(Link& link, const Bytes& frame, KcpListener::Session* session, bool faults);
  void WriteNow(Link& link, const Bytes& bytes, KcpListener::Session* session, bool split);
  std::shared_ptr<Link> LinkOf(std::uint64_t key, bool kcp, TcpListener::Peer* peer);
  std::vector<std::shared_ptr<Link>> Links() const;
  void ToEach(const std::function<void(Link&)>& fn);
  static Bytes Encode(NetEngine::session::TMessage& message);

  GameServerOptions options_;
  std::unique_ptr<TcpListener> tcp_;
  std::unique_ptr<KcpListener> kcp_;
  std::unique_ptr<VK::Async::ThreadTimer> timer_;
  mutable std::mutex mutex_;
  std::map<std::pair<bool, std::uint64_t>, std::shared_ptr<Link>> links_;
  std::map<int, std::uint64_t> received_;
  std::map<int, std::shared_ptr<NetEngine::session::TMessage>> last_;
  std::map<int, Bytes> last_frame_;
  std::atomic<std::uint64_t> malformed_{0};
  std::int32_t next_user_id_;
};

}  // namespace DevServer

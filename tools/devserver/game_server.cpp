/*
 * Cuts the byte streams of both listeners into frames, answers them, and lets the fault switches
 * spoil the answers on their way out. Bytes travel from a listener's handler through LinkOf and
 * OnBytes to OnMessage; an answer leaves through Answer, which encodes and alters it, Write, which
 * delays or batches it, and WriteNow, which picks the transport. Pushes go from ToEach straight to
 * WriteNow, so of the game faults only the byte split can touch them. The server mutex and a
 * link's mutex are taken one after the other, not nested.
 */
#include "tools/devserver/game_server.h"

#include <array>
#include <chrono>
#include <cstring>

#include "net/protocol/byte_order.h"
#include "net/protocol/frame.h"
#include "net/protocol/message_factory.h"

namespace DevServer {

namespace session = NetEngine::session;
using MessageType = session::MessageType;
using Bytes = NetEngine::Bytes;

// State of one connection, shared so that a late answer or a push under way keeps it alive after
// links_ has let it go.
struct GameServer::Link {
  // Together with key this is the link's place in links_; the flag keeps a TCP peer's pointer
  // value from colliding with a UDP client's key.
  bool kcp = false;
  std::uint64_t key = 0;
  // Null on a reliable-UDP link, which looks its session up by key when a write comes from outside
  // the handler.
  TcpListener::Peer* peer = nullptr;
  // Reading side: only the listener thread of this link touches it.
  Bytes inbuf;
  // Offset of the first byte in inbuf not yet handled.
  std::size_t inpos = 0;
  // Decoded records nobody kept, one per type byte, decoded into again; the
  // reply records and the frame buffer of the answers, kept at capacity.
  std::array<std::shared_ptr<session::TMessage>, 0x42> spare;
  session::Response response;
  session::Pong pong;
  Bytes out;
  std::mutex mutex;  // guards the fields below and orders whole writes
  std::int32_t userId = 0;
  std::uint32_t pushIndex = 0;
  std::vector<Bytes> held;
};

GameServer::GameServer(GameServerOptions options) : options_(options), next_user_id_(options.firstUserId) {}

GameServer::~GameServer() { Stop(); }

// The timer and the handlers are in place before a listener starts, because its thread may deliver
// bytes and need a late answer at once.
void GameServer::Start() {
  timer_ = std::make_unique<VK::Async::ThreadTimer>();
  if (options_.tcp) {
    tcp_ = std::make_unique<TcpListener>();
    tcp_->SetHandler([this](TcpListener::Peer& peer, std::span<const std::uint8_t> bytes) {
      auto link = LinkOf(reinterpret_cast<std::uintptr_t>(&peer), false, &peer);
      OnBytes(*link, bytes, nullptr);
    });
    tcp_->Start(options_.tcpPort);
  }
  if (options_.kcp) {
    kcp_ = std::make_unique<KcpListener>(options_.kcpOptions);
    kcp_->SetHandler([this](KcpListener::Session& s, std::span<const std::uint8_t> message) {
      if (message.empty()) return;
      // Only data (4) carries game frames; other control messages get the listener's default
      // answer. A disconnect (2) also forgets the link, so a client returning from the same
      // address starts again with user id 0 and push index 0.
      if (message[0] != 4) {
        if (message[0] == 2) {
          std::lock_guard lock(mutex_);
          links_.erase({true, s.Key()});
        }
        KcpListener::Answer(s, message);
        return;
      }
      auto link = LinkOf(s.Key(), true, nullptr);
      OnBytes(*link, message.subspan(1), &s);
    });
    kcp_->Start(options_.udpPort);
  }
}

// The links are cleared after the listeners stop, since a handler still running could put one back
// through LinkOf.
void GameServer::Stop() {
  timer_.reset();  // late answers not yet due are dropped
  if (tcp_) tcp_->Stop();
  if (kcp_) kcp_->Stop();
  std::lock_guard lock(mutex_);
  links_.clear();
}

void GameServer::SetFaults(const GameFaults& faults) {
  std::lock_guard lock(mutex_);
  options_.faults = faults;
}

GameFaults GameServer::Faults() const {
  std::lock_guard lock(mutex_);
  return options_.faults;
}

// Finds the link or makes it on the first bytes, so a UDP client that has only sent a connect
// request has none yet.
std::shared_ptr<GameServer::Link> GameServer::LinkOf(std::uint64_t key, bool kcp, TcpListener::Peer* peer) {
  std::lock_guard lock(mutex_);
  auto& slot = links_[{kcp, key}];
  if (!slot) {
    slot = std::make_shared<Link>();
    slot->kcp = kcp;
    slot->key = key;
    slot->peer = peer;
  }
  return slot;
}

std::vector<std::shared_ptr<GameServer::Link>> GameServer::Links() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Link>> out;
  for (auto& [key, link] : links_) out.push_back(link);
  return out;
}

int GameServer::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(links_.size());
}

std::uint64_t GameServer::Received(MessageType type) const {
  std::lock_guard lock(mutex_);
  auto it = received_.find(static_cast<int>(type));
  return it == received_.end() ? 0 : it->second;
}

// Shares the stored record rather than a copy. It is not decoded into again, because a record held
// here does not go back to the spares. With keepLast off this stays null.
std::shared_ptr<session::TMessage> GameServer::Last(MessageType type) const {
  std::lock_guard lock(mutex_);
  auto it = last_.find(static_cast<int>(type));
  return it == last_.end() ? nullptr : it->second;
}

Bytes GameServer::LastFrame(MessageType type) const {
  std::lock_guard lock(mutex_);
  auto it = last_frame_.find(static_cast<int>(type));
  return it == last_frame_.end() ? Bytes{} : it->second;
}

Bytes GameServer::Encode(session::TMessage& message) {
  Bytes frame(static_cast<std::size_t>(session::FrameLength(message)));
  session::WriteFrame(message, frame);
  return frame;
}

// Appends the chunk and handles each whole frame in it. The prefix counts the body only: with
// prefix 10 a frame takes 14 bytes, so a first chunk of 6 waits in inbuf until 8 more arrive.
void GameServer::OnBytes(Link& link, NetEngine::ByteSpan bytes, KcpListener::Session* s) {
  link.inbuf.insert(link.inbuf.end(), bytes.begin(), bytes.end());
  for (;;) {
    const std::size_t have = link.inbuf.size() - link.inpos;
    if (have < 4) break;
    const auto length = NetEngine::byte_order::Load<std::int32_t>(link.inbuf.data() + link.inpos, false);
    // After a bad prefix the start of the next frame is unknown, so everything buffered is dropped
    // and counted as one malformed frame.
    if (length < 0 || length > session::kDefaultMaxMessageLength) {
      malformed_.fetch_add(1);
      link.inbuf.clear();
      link.inpos = 0;
      return;
    }
    if (have < 4 + static_cast<std::size_t>(length)) break;
    // The span points into inbuf, so nothing below this call may append to or clear that buffer.
    OnMessage(link, NetEngine::ByteSpan(link.inbuf.data() + link.inpos, 4 + static_cast<std::size_t>(length)), s);
    link.inpos += 4 + static_cast<std::size_t>(length);
  }
  if (link.inpos == link.inbuf.size()) {
    link.inbuf.clear();
    link.inpos = 0;
  }
}

// Decodes one frame, counts it, then answers by type. Counting comes before the faults, so a
// message that gets no answer still shows up in Received.
void GameServer::OnMessage(Link& link, NetEngine::ByteSpan frame, KcpListener::Session* s) {
  std::shared_ptr<session::TMessage> message;
  const NetEngine::ByteSpan body = frame.subspan(4);
  // An empty body has no type byte; the out-of-range value skips the spares and leaves the case to
  // the factory.
  const std::size_t type = body.empty() ? link.spare.size() : body[0];
  try {
    if (type < link.spare.size() && link.spare[type]) {
      message = std::move(link.spare[type]);
      message->DeserializeFrom(body);
    } else {
      message = session::MessageFactory::fromMemory(body);
    }
  } catch (...) {
    // Park is not yet set up here, so a record whose decoding failed halfway is released instead
    // of reused.
    malformed_.fetch_add(1);
    return;
  }
  // The record goes back for the next message of its type unless it was kept.
  struct Park {
    std::shared_ptr<session::TMessage>& message;
    Link& link;
    // Runs at each return below. With keepLast on, last_ holds a second reference, the count is 2
    // and the record stays there; with it off the count is 1 and the record returns to its slot.
    ~Park() {
      const auto t = static_cast<std::size_t>(message->msgType);
      if (t < link.spare.size() && message.use_count() == 1) link.spare[t] = std::move(message);
    }
  } park{message, link};
  GameFaults faults;
  {
    std::lock_guard lock(mutex_);
    const int type = static_cast<int>(message->msgType);
    ++received_[type];
    if (options_.keepLast) {
      last_[type] = message;
      last_frame_[type].assign(frame.begin(), frame.end());
    }
    faults = options_.faults;
  }
  switch (message->msgType) {
    case MessageType::LogonRequest: {
      auto& logon = static_cast<session::LogonRequest&>(*message);
      std::int32_t id;
      {
        std::lock_guard lock(mutex_);
        // The id is used up even when noReply then suppresses the answer: with the default start
        // the first log-on takes 1001 and the next 1002.
        id = next_user_id_++;
      }
      {
        std::lock_guard lock(link.mutex);
        link.userId = id;
      }
      if (faults.noReply) return;
      session::LogonReply reply;
      reply.userId = id;
      reply.msgIdx = logon.msgIdx;
      const std::string welcome = "welcome:";
      Bytes payload(welcome.begin(), welcome.end());
      // A log-on without a payload is answered with "welcome:" alone; the payload "ab" gives
      // "welcome:ab".
      if (logon.payload()) payload.insert(payload.end(), logon.payload()->begin(), logon.payload()->end());
      reply.payload(std::move(payload));
      Answer(link, reply, s);
      break;
    }
    case MessageType::Request: {
      auto& request = static_cast<session::Request&>(*message);
      // Tested before noReply, so closing wins when both are set.
      if (faults.closeOnRequest) {
        if (link.kcp) {
          if (s) s->Close();
        } else if (link.peer) {
          link.peer->Close();
        }
        return;
      }
      if (faults.noReply) return;
      // This record is reused between requests, so each field is set again here; Answer may have
      // shifted the last msgIdx by 1000.
      session::Response& reply = link.response;
      {
        std::lock_guard lock(link.mutex);
        reply.userId = link.userId;
      }
      reply.msgIdx = request.msgIdx;
      // The payload is created once and then refilled, which keeps its capacity. A request without
      // a message gets an empty payload, not an absent one.
      if (!reply.payload()) reply.payload().emplace();
      if (request.message) {
        reply.payload()->assign(request.message->begin(), request.message->end());
      } else {
        reply.payload()->clear();
      }
      Answer(link, reply, s);
      break;
    }
    case MessageType::Ping: {
      auto& ping = static_cast<session::Ping&>(*message);
      if (faults.noReply) return;
      session::Pong& pong = link.pong;
      pong.userId = ping.userId;
      pong.msgIdx = ping.msgIdx;
      pong.sequence = ping.sequence;
      pong.timestamp = ping.timestamp;
      Answer(link, pong, s);
      break;
    }
    default: break;  // counted and kept above
  }
}

// Encodes into the link's reused buffer, then applies the faults in an order that matters: a later
// one overwrites the bytes of an earlier one.
void GameServer::Answer(Link& link, session::TMessage& reply, KcpListener::Session* s) {
  const GameFaults faults = Faults();
  // Added as unsigned so that a large index wraps instead of overflowing: 5 becomes 1005,
  // 2147483647 becomes -2147482649.
  if (faults.wrongIndex) reply.msgIdx = static_cast<std::int32_t>(static_cast<std::uint32_t>(reply.msgIdx) + 1000u);
  Bytes& frame = link.out;
  frame.resize(static_cast<std::size_t>(session::FrameLength(reply)));
  session::WriteFrame(reply, frame);
  // Byte 4 is the first after the length prefix, the message type.
  if (faults.unknownType) frame[4] = 0x05;
  if (faults.truncatedBody) {
    // A Ping needs 16 body bytes; this one declares and carries 3.
    frame.resize(4 + 12);
    NetEngine::byte_order::Store(frame.data(), std::int32_t{12}, false);
    frame[4] = static_cast<std::uint8_t>(MessageType::Ping);
  }
  // Comes last so that it also replaces the prefix set for a truncated body. Only the prefix
  // changes; the number of bytes sent stays the same.
  if (faults.badLength != 0) NetEngine::byte_order::Store(frame.data(), faults.badLength, false);
  Write(link, frame, s, true);
}

// Picks one of three ways out: late, batched or direct. Late is tested first, so delayed answers
// are not batched.
void GameServer::Write(Link& link, const Bytes& frame, KcpListener::Session* s, bool answer) {
  const GameFaults faults = Faults();
  if (answer && faults.lateReplyMs > 0) {
    std::shared_ptr<Link> keep;
    {
      std::lock_guard lock(mutex_);
      auto it = links_.find({link.kcp, link.key});
      if (it != links_.end()) keep = it->second;
    }
    if (!keep || !timer_) return;
    // Captures a copy of the frame, because link.out is overwritten by the next answer, and no
    // session pointer, because the session may be gone by then; WriteNow gets null and looks it up
    // by key.
    timer_->Schedule(std::chrono::milliseconds(faults.lateReplyMs), [this, keep, frame, split = faults.splitBytes] {
      WriteNow(*keep, frame, nullptr, split);
    });
    return;
  }
  if (answer && faults.batch > 1) {
    Bytes all;
    {
      std::lock_guard lock(link.mutex);
      link.held.push_back(frame);
      // With batch 3 the first two answers return here and the third sends all three in one write.
      // The lock ends before WriteNow, which takes the same mutex on a TCP link.
      if (static_cast<int>(link.held.size()) < faults.batch) return;
      for (auto& f : link.held) all.insert(all.end(), f.begin(), f.end());
      link.held.clear();
    }
    WriteNow(link, all, s, faults.splitBytes);
    return;
  }
  WriteNow(link, frame, s, faults.splitBytes);
  // Reached on the direct path only; late and batched answers have returned above.
  if (options_.onAnswerWritten) options_.onAnswerWritten();
}

// Callers must not hold link.mutex, since the TCP branch locks it.
void GameServer::WriteNow(Link& link, const Bytes& bytes, KcpListener::Session* s, bool split) {
  if (!link.kcp) {
    std::lock_guard lock(link.mutex);  // whole writes, in order
    if (!link.peer) return;
    if (split) {
      for (std::uint8_t b : bytes) {
        if (!link.peer->Send(std::span<const std::uint8_t>(&b, 1))) return;
      }
    } else {
      link.peer->Send(bytes);
    }
    return;
  }
  // Reliable UDP: the listener's lock orders the writes (held here already when s is given).
  auto send = [&](KcpListener::Session& session) {
    if (split) {
      // SendData puts a control byte before each piece, so a 3-byte frame leaves as three messages
      // of two bytes.
      for (std::uint8_t b : bytes) session.SendData(std::span<const std::uint8_t>(&b, 1));
    } else {
      session.SendData(bytes);
    }
  };
  if (s) {
    send(*s);
  } else if (kcp_) {
    kcp_->WithSession(link.key, send);
  }
}

// Works on a snapshot from Links, so the server mutex is free while fn writes. Holding it could
// deadlock with the UDP thread, which holds its listener's lock when it enters LinkOf.
void GameServer::ToEach(const std::function<void(Link&)>& fn) {
  for (auto& link : Links()) fn(*link);
}

// The user id is 0 until the client has logged on. The index comes from the counter that
// PushRequests and Kick also advance.
void GameServer::PushRequest(const std::optional<std::string>& opCode, const Bytes& message) {
  ToEach([&](Link& link) {
    session::Request request;
    request.opCode(opCode);
    request.message = message;
    {
      std::lock_guard lock(link.mutex);
      request.userId = link.userId;
      request.msgIdx = static_cast<std::int32_t>(link.pushIndex++);
    }
    WriteNow(link, Encode(request), nullptr, Faults().splitBytes);
  });
}

// Joins the frames first so that the client may find several in one read; splitBytes is left out
// for that reason.
void GameServer::PushRequests(int count, const Bytes& message) {
  ToEach([&](Link& link) {
    Bytes all;
    session::Request request;
    request.message = message;
    for (int i = 0; i < count; ++i) {
      {
        std::lock_guard lock(link.mutex);
        request.userId = link.userId;
        request.msgIdx = static_cast<std::int32_t>(link.pushIndex++);
      }
      Bytes one = Encode(request);
      all.insert(all.end(), one.begin(), one.end());
    }
    WriteNow(link, all, nullptr, false);
  });
}

// Each client is named as the receiver of its own copy, so the frame is encoded per link. No push
// index is used.
void GameServer::SendRoomMsg(std::int32_t roomId, std::int32_t senderId, const Bytes& message) {
  ToEach([&](Link& link) {
    session::RoomMsg room;
    room.roomID = roomId;
    room.senderID = senderId;
    room.opCode = Bytes{0};
    room.message = message;
    {
      std::lock_guard lock(link.mutex);
      room.receiverID = link.userId;
      room.userId = link.userId;
    }
    WriteNow(link, Encode(room), nullptr, Faults().splitBytes);
  });
}

// Only sends the message; the connection stays open on this side.
void GameServer::Kick(const Bytes& payload) {
  ToEach([&](Link& link) {
    session::LogoutRequest kick;
    kick.payload(payload);
    {
      std::lock_guard lock(link.mutex);
      kick.userId = link.userId;
      kick.msgIdx = static_cast<std::int32_t>(link.pushIndex++);
    }
    WriteNow(link, Encode(kick), nullptr, Faults().splitBytes);
  });
}

void GameServer::PublishToAll(const std::string& topic, const Bytes& message) {
  ToEach([&](Link& link) {
    session::Publish publish;
    publish.topic = Bytes(topic.begin(), topic.end());
    publish.message = message;
    WriteNow(link, Encode(publish), nullptr, Faults().splitBytes);
  });
}

// No frame is built or checked here, so malformed input can be sent on purpose. On reliable UDP
// the bytes still travel inside a data message.
void GameServer::SendRaw(const Bytes& bytes) {
  ToEach([&](Link& link) { WriteNow(link, bytes, nullptr, false); });
}

// UDP sessions are only marked here; the listener's loop removes them on its next pass.
void GameServer::CloseAll() {
  if (tcp_) tcp_->CloseAll();
  if (kcp_) kcp_->ForEachSession([](KcpListener::Session& s) { s.Close(); });
}

}  // namespace DevServer

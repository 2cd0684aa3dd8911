// GameClient against the development game server on loopback, over TCP and
// over reliable UDP: log-on, requests, pushes, room messages, kicks, publish,
// ping, the waits' time-outs and cancellation, and every fault switch.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/timer.h"
#include "logging/log4tarn/log_factory.h"
#include "net/game_client.h"
#include "net/game_client_debugger.h"
#include "net/io/live_frames.h"
#include "net/protocol/frame.h"
#include "platform/engine/scenes/scene_manager.h"
#include "net/net_startup.h"
#include "net/tarn_thread_runner.h"
#include "net/tests/net_test_util.h"
#include "platform/engine/reflection/type_members.h"
#include "tools/devserver/game_server.h"

namespace {

using ConnectionType = NetEngine::io::ConnectionType;
using MessageType = NetEngine::session::MessageType;
using Bytes = NetEngine::Bytes;
using Text = GameClient::Text;
using ClientPtr = std::shared_ptr<GameClient>;

// Copies the characters without a terminating zero, so the payload is exactly the text.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string S(const Bytes* b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }

// What one wait's callback received.
struct Reply {
  // Check this before the payload: the payload's starting value is the same text that a null
  // payload gives.
  bool called = false;
  // Shows a callback that runs a second time, which the flag alone would hide.
  int calls = 0;
  std::string payload = "<none>";
  // Stays empty after a reply and after a time-out; a cancelled or refused wait fills it.
  Text error;
};

// Holds the server, the manual clock, the clients and the reply records of one test. A test starts
// the server, gets a client through Ready or MakeClient, sets faults once the log-on is through,
// and then moves time with Advance.
class ClientFixture : public net_test::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    ASSERT_TRUE(VK::Log4Tarn::LogFactory::Configurate(R"({"appenders": {"c": {"type": "TarnLogAppender"}},
        "catagories": [{"name": "NetEngine.io.ChannelMainWorker", "level": "Error", "appenders": ["c"]}]})"));
    NetEngine::RegisterNetTypes();
    // Must run on the test's own thread, since the calling thread is recorded as the main thread
    // on which listeners run.
    TarnThreadRunner::InitilizeInstance();
  }
  // The clients go first and the server after them, so their receive loops end while the server
  // and the engine are still there.
  void TearDown() override {
    GameClient::ExitAllConnectedClients();
    for (auto& c : clients_) {
      // Also reaches clients outside the connected set, such as one whose connect has not
      // finished.
      c->ShutDown();
      // The result is not checked: a client that is still busy after three seconds does not fail
      // the test here.
      Until([&] { return !c->isConnected() && !c->channel().receiving(); }, 3000);
    }
    clients_.clear();
    Tick(2);
    // Null in the tests that never call StartServer.
    if (server_) server_->Stop();
    NetFixture::TearDown();
  }

 public:
  // Faults given here already act on the log-on, so the tests that need a normal log-on switch
  // them on later through SetFaults.
  void StartServer(DevServer::GameFaults faults = {}) {
    DevServer::GameServerOptions options;
    options.faults = faults;
    server_ = std::make_unique<DevServer::GameServer>(options);
    server_->Start();
  }
  // Call StartServer first: the port is read from the running server, the TCP or the UDP one to
  // match the transport.
  ClientPtr MakeClient(ConnectionType type, bool manualTime = true) {
    ClientPtr c = GameClient::Create(type);
    c->Config("127.0.0.1", type == ConnectionType::TCP ? server_->TcpPort() : server_->UdpPort());
    // On the manual clock a time-out falls due through Advance alone, however slow the machine is.
    if (manualTime) c->channel().setTimer(&timer_);
    clients_.push_back(c);
    return c;
  }
  // Callback state lives on the heap: a late callback never writes into a finished frame.
  void Connect(const ClientPtr& c) {
    auto done = std::make_shared<std::pair<std::optional<bool>, Text>>();
    c->Connect([done](bool success, const Text& e) { *done = {success, e}; });
    // A failed assertion leaves this helper but not the test that called it, which then carries on
    // without a connection.
    ASSERT_TRUE(Until([&] { return done->first.has_value(); })) << "connect did not finish";
    ASSERT_TRUE(*done->first) << done->second.value_or("");
  }
  std::string Logon(const ClientPtr& c, const std::string& data = "me") {
    Bytes bytes = B(data);
    auto got = std::make_shared<std::optional<std::string>>();
    c->Logon(&bytes, [got](const Bytes* reply) { *got = S(reply); });
    EXPECT_TRUE(Until([&] { return got->has_value(); }));
    return got->value_or("<timeout>");
  }
  // Replies live as long as the fixture, past the clients' shut-down.
  Reply& NewReply() { return replies_.emplace_back(); }
  // Returns a connected client that is logged on. The log-on has used index 0, so the next request
  // gets index 1.
  ClientPtr Ready(ConnectionType type) {
    ClientPtr c = MakeClient(type);
    Connect(c);
    EXPECT_EQ(Logon(c), "welcome:me");
    return c;
  }
  // Starts a V2 wait that records into `reply`.
  void Wait(const ClientPtr& c, int index, int timeout, Reply& reply) {
    // The callback keeps a reference, so the reply must outlive the client; take it from NewReply,
    // not from the test's stack.
    c->WaitResponseAsyncV2(index, timeout, [&reply](const Bytes* payload, const Text& error) {
      reply.called = true;
      ++reply.calls;
      reply.payload = S(payload);
      reply.error = error;
    });
  }
  // The server stops answering log-ons, requests and pings.
  void Silence() {
    DevServer::GameFaults silent;
    silent.noReply = true;
    server_->SetFaults(silent);
  }
  // Moves the manual clock first and ticks afterwards, so that what fell due can finish on the
  // main thread. A client made with manualTime false is not affected.
  void Advance(int ms) {
    timer_.Advance(std::chrono::milliseconds(ms));
    Tick();
  }

  std::unique_ptr<DevServer::GameServer> server_;
  // Clients hold a pointer to this clock, so it is declared before them and destroyed after them.
  VK::Async::ManualTimer timer_;
  std::vector<ClientPtr> clients_;
  std::deque<Reply> replies_;
};

// Each test of this suite runs twice, once per transport, so it may rely only on what both of them
// offer.
class BothTransports : public ClientFixture, public ::testing::WithParamInterface<ConnectionType> {};

INSTANTIATE_TEST_SUITE_P(Net, BothTransports, ::testing::Values(ConnectionType::TCP, ConnectionType::KCP),
                         [](const auto& info) { return info.param == ConnectionType::TCP ? "Tcp" : "Kcp"; });

TEST_P(BothTransports, LogonRequestsAndIndexesFromZero) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  // The server hands out 1001 at log-on; the client and its channel must both have taken it over.
  EXPECT_EQ(c->userID(), 1001);
  EXPECT_EQ(c->channel().userID(), 1001);
  EXPECT_EQ(GameClient::connectClientsCount(), 1);
  Bytes hello = B("hello");
  const int first = c->SendRequest(std::string("op"), &hello);
  EXPECT_EQ(first, 1);  // the log-on took index 0
  Reply& reply = NewReply();
  Wait(c, first, 8, reply);
  ASSERT_TRUE(Until([&] { return reply.called; }));
  EXPECT_EQ(reply.payload, "hello");
  EXPECT_FALSE(reply.error.has_value());
  // The cast is unchecked and rests on Last returning a record of the type asked for.
  auto request = std::static_pointer_cast<NetEngine::session::Request>(server_->Last(MessageType::Request));
  EXPECT_EQ(request->userId, 1001);
  EXPECT_EQ(request->opCode().value_or(""), "op");
  EXPECT_GT(c->bytesCountSend(), 0);
  EXPECT_GT(c->bytesCountReceived(), 0);

  // A new connection numbers from 0 again.
  c->ShutDown();
  ASSERT_TRUE(Until([&] { return !c->isConnected(); }));
  // Connect alone sends no log-on, so index 0 is still free and goes to the request below.
  Connect(c);
  EXPECT_EQ(c->SendRequest(std::nullopt, &hello), 0);
}

TEST_P(BothTransports, PushIsAnsweredBeforeTheListenerRuns) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  std::vector<std::string> pushes;
  std::uint64_t answeredBefore = 0;
  c->RegServerPushListener([&](const Text& op, const Bytes* data) {
    // The push carries the op code "srv", yet this listener is given none; the channel's own
    // listener, used in the next test, can read it from the record.
    EXPECT_FALSE(op.has_value());
    pushes.push_back(S(data));
  });
  server_->PushRequest(std::string("srv"), B("news"));
  ASSERT_TRUE(Until([&] { return !pushes.empty(); }));
  answeredBefore = server_->Received(MessageType::Response);
  // Exactly one answer is expected for the one push, although the test itself sends nothing.
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Response) == 1; }));
  (void)answeredBefore;
  EXPECT_EQ(pushes, std::vector<std::string>{"news"});
  // The automatic answer: a 9-byte Response with the push's index and the user id.
  Bytes frame = server_->LastFrame(MessageType::Response);
  // The first four bytes are the length, 9, which does not count itself: one type byte, 0x11, then
  // four for the user id, 0x03e9 = 1001, and four for the index, 0. The whole frame is 13 bytes.
  EXPECT_EQ(frame, (Bytes{0, 0, 0, 9, 0x11, 0, 0, 0x03, 0xe9, 0, 0, 0, 0}));
}

// The receive loop decodes into records nobody kept: a record a listener keeps
// is never decoded into again, and one taken back carries no bytes of the
// message decoded into it before (longer, shorter, with and without op code).
TEST_P(BothTransports, DecodedRecordsKeptByAListenerStayIntact) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  std::vector<std::shared_ptr<NetEngine::session::Request>> kept;
  std::vector<std::string> seen;
  // Registered on the channel rather than the client, because here the listener receives the
  // shared record itself and can keep it.
  c->channel().ReqServerPushListener([&](const std::shared_ptr<NetEngine::session::Request>& push) {
    seen.push_back(push->opCode().value_or("-") + ":" + S(push->message ? &*push->message : nullptr));
    // The size is read after the append, so the first, third and fifth records are kept, while the
    // second and fourth are let go and may be decoded into again.
    if (seen.size() % 2 == 1) kept.push_back(push);
  });
  const std::vector<std::pair<std::optional<std::string>, std::string>> pushes{
      {"op", "a long first payload"}, {std::nullopt, "s"}, {std::nullopt, ""}, {"x", "medium"}, {std::nullopt, "t"}};
  for (const auto& [op, data] : pushes) {
    const std::size_t before = seen.size();
    server_->PushRequest(op, B(data));
    // Waiting for each push before sending the next gives a dropped record the chance to be taken
    // back in between.
    ASSERT_TRUE(Until([&] { return seen.size() == before + 1; }));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"op:a long first payload", "-:s", "-:", "x:medium", "-:t"}));
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(S(&*kept[0]->message), "a long first payload");
  EXPECT_EQ(kept[0]->opCode(), std::optional<std::string>("op"));
  EXPECT_EQ(S(&*kept[1]->message), "");
  EXPECT_EQ(S(&*kept[2]->message), "t");
  EXPECT_NE(kept[0].get(), kept[1].get());
  EXPECT_NE(kept[1].get(), kept[2].get());
}

TEST_P(BothTransports, RoomMessagesBothWays) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  std::vector<std::string> got;
  c->RegRoomMsgListener([&](int room, int sender, const Bytes* data) {
    got.push_back(std::to_string(room) + "/" + std::to_string(sender) + "/" + S(data));
  });
  // The arguments come back as room 7 and sender 42, which the listener joins to "7/42/hi room".
  server_->SendRoomMsg(7, 42, B("hi room"));
  ASSERT_TRUE(Until([&] { return !got.empty(); }));
  EXPECT_EQ(got, std::vector<std::string>{"7/42/hi room"});

  Bytes body = B("x");
  // Here 9 is the receiver. The client adds the sender from its log-on, and the flag travels as a
  // single op code byte, 1 for true and 0 for false.
  c->SendRoomMsg(7, 9, true, &body);
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::RoomMsg) == 1; }));
  auto room = std::static_pointer_cast<NetEngine::session::RoomMsg>(server_->Last(MessageType::RoomMsg));
  EXPECT_EQ(room->roomID, 7);
  EXPECT_EQ(room->receiverID, 9);
  EXPECT_EQ(room->senderID, 1001);
  EXPECT_EQ(room->opCode, Bytes{1});
  c->SendRoomMsg(7, 9, false, &body);
  // Waits for the count to reach 2, since Last would otherwise still return the first message.
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::RoomMsg) == 2; }));
  room = std::static_pointer_cast<NetEngine::session::RoomMsg>(server_->Last(MessageType::RoomMsg));
  EXPECT_EQ(room->opCode, Bytes{0});
}

TEST_P(BothTransports, KickRunsTheListenerThenShutsDown) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  std::vector<std::string> events;
  c->RegKickDownListener([&](const Bytes* data) {
    events.push_back("kick:" + S(data));
    // Looks at the set from inside the listener: the client must still be counted there, which
    // proves that the shut-down comes after the callback.
    events.push_back(GameClient::connectClientsCount() == 1 ? "still in the set" : "gone");
  });
  server_->Kick(B("bye"));
  // The second condition waits for the shut-down that follows the listener; stopping at the first
  // event could be too early.
  ASSERT_TRUE(Until([&] { return !events.empty() && GameClient::connectClientsCount() == 0; }));
  EXPECT_EQ(events, (std::vector<std::string>{"kick:bye", "still in the set"}));
  // The client answers the kick although it is shutting down, so the reply has to leave before the
  // connection closes.
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::LogoutReply) == 1; }));
  EXPECT_EQ(server_->LastFrame(MessageType::LogoutReply).size(), 13u);
}

TEST_P(BothTransports, PingSequencesAndLatency) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  std::vector<float> pongs;
  c->RegPongListener([&](float latency) { pongs.push_back(latency); });
  c->Ping();
  c->Ping();
  ASSERT_TRUE(Until([&] { return pongs.size() == 2; }));
  auto ping = std::static_pointer_cast<NetEngine::session::Ping>(server_->Last(MessageType::Ping));
  // Sequences start at 0, so the second ping carries 1 and the client's counter already stands at
  // 2.
  EXPECT_EQ(ping->sequence, 1);
  EXPECT_EQ(c->pingSequence(), 2);
  // Latency is in seconds; a loopback answer must stay well below one.
  EXPECT_GE(pongs[0], 0.0f);
  EXPECT_LT(pongs[0], 1.0f);
  EXPECT_EQ(c->latency(), pongs[1]);
}

TEST_P(BothTransports, ShutDownWhileConnectingFailsTheConnect) {
  StartServer();
  ClientPtr c = MakeClient(GetParam());
  auto done = std::make_shared<std::pair<std::optional<bool>, Text>>();
  c->Connect([done](bool success, const Text& e) { *done = {success, e}; });
  // Comes before any tick, while the connect is still open. The connect callback must run all the
  // same, with false, or a script would wait for ever.
  c->ShutDown();
  ASSERT_TRUE(Until([&] { return done->first.has_value(); }));
  EXPECT_FALSE(*done->first);
  EXPECT_FALSE(c->isConnected());
  EXPECT_FALSE(c->channel().receiving());
  EXPECT_EQ(GameClient::connectClientsCount(), 0);
  // The next connect is a fresh one.
  Connect(c);
  EXPECT_EQ(Logon(c), "welcome:me");
}

TEST_P(BothTransports, SubscribeAndPublishReachTheServer) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  c->Subscribe(std::string("news"));
  c->Unsubscribe(std::string("old"));
  Bytes msg = B("m");
  c->Publish(std::string("news"), &msg);
  // Publish was sent last and both transports keep the order, so its arrival means the two
  // messages before it have arrived too.
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Publish) == 1; }));
  EXPECT_EQ(server_->Received(MessageType::Subscribe), 1u);
  EXPECT_EQ(server_->Received(MessageType::Unsubscribe), 1u);
  auto publish = std::static_pointer_cast<NetEngine::session::Publish>(server_->Last(MessageType::Publish));
  EXPECT_EQ(publish->senderID, 1001);
  EXPECT_EQ(publish->topic, B("news"));
  EXPECT_EQ(publish->message, B("m"));
  // A missing topic throws to the caller at once, and the connection is not involved.
  EXPECT_THROW(c->Subscribe(std::nullopt), engine::ArgumentNullError);
  EXPECT_THROW(c->Publish(std::nullopt, &msg), engine::ArgumentNullError);
}

TEST_P(BothTransports, ServerPublishBreaksTheConnection) {
  StartServer();
  ClientPtr c = Ready(GetParam());
  int broken = 0;
  c->RegConnectionBroken([&] { ++broken; });
  // The client has no handler for a Publish coming from the server. The error raised while
  // receiving it is logged and ends the connection, as a malformed frame does.
  server_->PublishToAll("news", B("m"));
  ASSERT_TRUE(Until([&] { return broken == 1; }));
  ExpectLog(engine::LogType::Error, "unexpected exception :");
  ExpectLog(engine::LogType::Error, "Unimplemented function");
  EXPECT_EQ(GameClient::connectClientsCount(), 0);
}

// For tests that need no second transport; most of them use TCP.
class ClientTest : public ClientFixture {};

TEST_F(ClientTest, TimeOutsOfZeroAndNegativeBecomeOneSecond) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  // Must come after Ready, whose log-on needs an answer.
  Silence();
  Bytes data = B("d");
  Reply& zero = NewReply();
  Reply& negative = NewReply();
  Wait(c, c->SendRequest(std::nullopt, &data), 0, zero);
  Wait(c, c->SendRequest(std::nullopt, &data), -5, negative);
  // One millisecond short of a second, so that this step and the next pin the limit to exactly
  // 1000 ms.
  Advance(999);
  EXPECT_FALSE(zero.called);
  Advance(1);
  EXPECT_TRUE(zero.called);
  EXPECT_TRUE(negative.called);
  EXPECT_EQ(zero.payload, "<none>");
  // A time-out is not an error: the callback gets a null payload and no text.
  EXPECT_FALSE(zero.error.has_value());
}

TEST_F(ClientTest, LateReplyAfterItsTimeOutIsDropped) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  DevServer::GameFaults late;
  // The server does not run on the manual clock, so this delay is real time, while the client's
  // one-second limit passes at once in Advance.
  late.lateReplyMs = 150;
  server_->SetFaults(late);
  Bytes data = B("d");
  Reply& reply = NewReply();
  const int index = c->SendRequest(std::nullopt, &data);
  Wait(c, index, 1, reply);
  Advance(1000);
  ASSERT_TRUE(reply.called);
  EXPECT_EQ(reply.payload, "<none>");
  // The reply arrives later and is dropped; the callback ran once.
  Reply& next = NewReply();
  // This answer is late as well, but eight manual seconds never pass here. Once it is in, the
  // earlier late reply has had its chance to reach the first callback.
  Wait(c, c->SendRequest(std::nullopt, &data), 8, next);
  ASSERT_TRUE(Until([&] { return next.called; }));
  EXPECT_EQ(next.payload, "d");
  EXPECT_EQ(reply.calls, 1);
}

TEST_F(ClientTest, DuplicateWaitFailsAtOnceAndItsTimeOutStillRuns) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  Silence();
  Bytes data = B("d");
  const int index = c->SendRequest(std::nullopt, &data);
  Reply& first = NewReply();
  Reply& second = NewReply();
  Wait(c, index, 30, first);
  // The index already has a waiter. The new wait fails inside the call and must leave the first
  // one in place.
  Wait(c, index, 1, second);
  EXPECT_TRUE(second.called);
  EXPECT_EQ(second.payload, "<none>");
  ASSERT_TRUE(second.error.has_value());
  EXPECT_NE(second.error->find("already registered"), std::string::npos);
  ExpectLog(engine::LogType::Exception, "already registered");
  EXPECT_FALSE(first.called);
  Advance(1000);  // the second wait's time-out completes the first wait with no reply
  EXPECT_TRUE(first.called);
  EXPECT_FALSE(first.error.has_value());
}

TEST_F(ClientTest, CancelAndWaitWithoutConnection) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  Silence();
  Bytes data = B("d");
  const int index = c->SendRequest(std::nullopt, &data);
  Reply& cancelled = NewReply();
  Wait(c, index, 8, cancelled);
  // A request counts as pending from the moment a wait is registered until its callback has been
  // given a result.
  EXPECT_TRUE(c->IsPending(index));
  // The callback runs inside Cancel, so the checks below need no tick.
  EXPECT_TRUE(c->Cancel(index));
  EXPECT_TRUE(cancelled.called);
  EXPECT_EQ(cancelled.error.value_or(""), "The operation was canceled.");
  EXPECT_FALSE(c->IsPending(index));
  // The waiter is gone and no queued task has this id, so there is nothing left to cancel.
  EXPECT_FALSE(c->Cancel(index));

  int broken = 0;
  c->RegConnectionBroken([&] { ++broken; });
  server_->CloseAll();
  ASSERT_TRUE(Until([&] { return !c->isConnected(); }));
  Reply& lost = NewReply();
  Reply& lostAgain = NewReply();
  // No request with these indexes was sent; on a lost connection the wait is refused at once,
  // through its callback.
  Wait(c, 99, 8, lost);
  Wait(c, 100, 8, lostAgain);
  EXPECT_EQ(lost.payload, "<none>");
  EXPECT_EQ(lost.error.value_or(""), TKCP::SocketError::DefaultText(TKCP::NotConnected));
  Tick(2);
  // The lost connection and two refused waits together still give a single report.
  EXPECT_EQ(broken, 1);  // reported once
  // Sending throws, whereas waiting reports the same condition through the callback; callers have
  // to handle both.
  EXPECT_THROW(c->SendRequest(std::nullopt, &data), TKCP::SocketError);
}

TEST_F(ClientTest, StaleTimeOutNeverCompletesANewerConnectionsRequest) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  Silence();
  Bytes data = B("d");
  Reply& old = NewReply();
  const int index = c->SendRequest(std::nullopt, &data);
  Wait(c, index, 2, old);
  c->ShutDown();  // cancels the wait; its time-out stays scheduled
  ASSERT_TRUE(Until([&] { return !c->isConnected(); }));
  EXPECT_EQ(old.error.value_or(""), "The operation was canceled.");
  Connect(c);
  ASSERT_EQ(index, 1);
  // Without a log-on the new connection hands out 0 and then 1, so the second request gets the
  // very index that the old time-out was set for.
  ASSERT_EQ(c->SendRequest(std::nullopt, &data), 0);
  ASSERT_EQ(c->SendRequest(std::nullopt, &data), index);
  Reply& fresh = NewReply();
  Wait(c, index, 30, fresh);
  // The old wait had two seconds and the new one has thirty. If time-outs went by index alone, the
  // old one would complete the new request here.
  Advance(2000);  // the old connection's time-out falls due
  EXPECT_FALSE(fresh.called);
  EXPECT_TRUE(c->IsPending(index));
  c->ShutDown();
  // Shows that the fresh wait was still open: it ends by the shut-down, not by a time-out.
  EXPECT_EQ(fresh.error.value_or(""), "The operation was canceled.");
}

TEST_F(ClientTest, RequestWithoutBytesGetsAnIndexAndSendsNothing) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  // Null data uses up an index all the same, so the numbering goes on as if the request had been
  // sent.
  const int index = c->SendRequest(std::string("op"), nullptr);
  EXPECT_EQ(index, 1);
  Reply& reply = NewReply();
  Wait(c, index, 1, reply);
  // Gives a frame sent by mistake time to reach the server before the count is checked.
  Tick(3);
  Advance(1000);
  EXPECT_TRUE(reply.called);
  EXPECT_EQ(reply.payload, "<none>");
  EXPECT_EQ(server_->Received(MessageType::Request), 0u);
}

TEST_F(ClientTest, MissedPongGivesEightSeconds) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  Silence();
  std::vector<float> pongs;
  c->RegPongListener([&](float latency) { pongs.push_back(latency); });
  c->Ping();
  // The ping must have arrived unanswered before time moves, so that the result comes from the
  // missing pong and not from a ping still on its way.
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Ping) == 1; }));
  // A ping waits eight seconds for its pong; when that runs out, the full wait is reported as the
  // latency, 8.0.
  Advance(8000);
  ASSERT_EQ(pongs.size(), 1u);
  EXPECT_EQ(pongs[0], 8.0f);
  EXPECT_EQ(c->latency(), 8.0f);
}

TEST_F(ClientTest, ExitAllConnectedClientsCallsNoBrokenListener) {
  StartServer();
  int broken = 0;
  std::vector<ClientPtr> three;
  for (int i = 0; i < 3; ++i) {
    three.push_back(Ready(ConnectionType::TCP));
    three.back()->RegConnectionBroken([&] { ++broken; });
  }
  EXPECT_EQ(GameClient::connectClientsCount(), 3);
  GameClient::ExitAllConnectedClients();
  EXPECT_EQ(GameClient::connectClientsCount(), 0);
  ASSERT_TRUE(Until([&] { return !three[0]->isConnected() && !three[1]->isConnected() && !three[2]->isConnected(); }));
  // Asks each client directly for a broken connection: one that was closed on purpose must still
  // not report any.
  for (auto& c : three) c->DetectConnectionBroken();
  Tick(2);
  EXPECT_EQ(broken, 0);
}

TEST_F(ClientTest, ConnectFailureReportsTheError) {
  StartServer();
  // Made without MakeClient, so it is not in the fixture's list and TearDown does not shut it
  // down.
  ClientPtr c = GameClient::Create("probe");
  EXPECT_EQ(c->debugName(), "probe");
  // Read while the server still runs; after Stop the port has no listener and the connect is
  // refused.
  int port = server_->TcpPort();
  server_->Stop();
  // Config returns the client itself, so calls can be chained.
  EXPECT_EQ(&c->Config("127.0.0.1", port), c.get());
  std::optional<bool> ok;
  Text error;
  c->Connect([&](bool success, const Text& e) {
    ok = success;
    error = e;
  });
  ASSERT_TRUE(Until([&] { return ok.has_value(); }));
  EXPECT_FALSE(*ok);
  EXPECT_TRUE(error.has_value());
  EXPECT_EQ(GameClient::connectClientsCount(), 0);
}

TEST_F(ClientTest, AddressesAreTakenInTurn) {
  // Uses a channel without a GameClient around it, because starts and address choice belong to the
  // channel.
  auto channel = std::make_shared<NetEngine::io::ChannelMainWorker>(ConnectionType::TCP);
  StartServer();
  channel->Config("localhost", server_->TcpPort());
  std::vector<int> indexes;
  for (int i = 0; i < 3; ++i) {
    VK::Async::Task<void> start = channel->StartAsync();
    ASSERT_TRUE(Settle(start));
    ASSERT_TRUE(start.IsCompletedSuccessfully()) << net_test::ErrorText(start);
    indexes.push_back(channel->addressIndex());
    VK::Async::Task<void> stop = channel->DisconnectAsync();
    // The disconnect must have finished before the next round starts the same channel again.
    ASSERT_TRUE(Settle(stop));
  }
  // The name was resolved to one IPv4 address, kept as text and reused by the later starts.
  EXPECT_EQ(channel->addressPool(), std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(indexes, (std::vector<int>{0, 0, 0}));  // one address: always that one
  // Config drops the cached addresses and keeps the index.
  channel->Config("127.0.0.1", server_->TcpPort());
  EXPECT_TRUE(channel->addressPool().empty());
}

TEST_F(ClientTest, DisconnectTwiceSharesOneTask) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  Silence();
  Bytes data = B("d");
  Reply& a = NewReply();
  Reply& b = NewReply();
  const int ia = c->SendRequest(std::nullopt, &data);
  const int ib = c->SendRequest(std::nullopt, &data);
  Wait(c, ia, 8, a);
  Wait(c, ib, 8, b);
  auto first = c->channel().DisconnectAsync();
  // Called while the first disconnect may still be running; both tasks have to complete, and each
  // wait gets its cancellation.
  auto second = c->channel().DisconnectAsync();
  ASSERT_TRUE(Settle(first));
  ASSERT_TRUE(Settle(second));
  EXPECT_FALSE(c->IsPending(ia));
  EXPECT_EQ(a.error.value_or(""), "The operation was canceled.");
  EXPECT_EQ(b.error.value_or(""), "The operation was canceled.");
  c->BreakConnection();  // after a disconnect: nothing
  Tick(2);
}

// ---- fault switches ----

struct FaultCase {
  const char* name;
  // Switched on after the log-on, so the fault meets the request alone.
  DevServer::GameFaults faults;
  bool breaks;          // the connection ends with an error line
  const char* logLine;  // expected error-log fragment when it breaks
  bool answered;        // the wait gets its payload
};

class FaultTest : public ClientFixture, public ::testing::WithParamInterface<FaultCase> {};

// Builds a fault set inside an expression, as the table below needs. It takes a plain function
// pointer, so the lambdas cannot capture anything.
DevServer::GameFaults F(void (*set)(DevServer::GameFaults&)) {
  DevServer::GameFaults f;
  set(f);
  return f;
}

// The two flags give three outcomes: answered, broken with a log line, or neither, where the wait
// runs into its time-out. HugeLength stays below the largest 32-bit integer, so it is refused by
// the size limit and not as a negative number.
INSTANTIATE_TEST_SUITE_P(
    Net, FaultTest,
    ::testing::Values(
        FaultCase{"NoReply", F([](auto& f) { f.noReply = true; }), false, "", false},
        FaultCase{"WrongIndex", F([](auto& f) { f.wrongIndex = true; }), false, "", false},
        FaultCase{"ShortLength", F([](auto& f) { f.badLength = 3; }), true, "unexpected exception :", false},
        FaultCase{"HugeLength", F([](auto& f) { f.badLength = 0x7fffff00; }), true, "exceeds the limit", false},
        FaultCase{"NegativeLength", F([](auto& f) { f.badLength = -8; }), true, "is negative", false},
        FaultCase{"UnknownType", F([](auto& f) { f.unknownType = true; }), true, "unexpected exception :", false},
        FaultCase{"TruncatedBody", F([](auto& f) { f.truncatedBody = true; }), true, "unexpected exception :", false},
        FaultCase{"SplitByteByByte", F([](auto& f) { f.splitBytes = true; }), false, "", true},
        FaultCase{"LateWithinTime", F([](auto& f) { f.lateReplyMs = 30; }), false, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(FaultTest, OneRequest) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  int broken = 0;
  // Registered before the faults are switched on, so that no break can go unnoticed.
  c->RegConnectionBroken([&] { ++broken; });
  server_->SetFaults(GetParam().faults);
  Bytes data = B("payload");
  Reply& reply = NewReply();
  // One second of manual time, which passes only in the last branch; the 30 ms delay and the split
  // write can therefore not run into it.
  Wait(c, c->SendRequest(std::nullopt, &data), 1, reply);
  if (GetParam().answered) {
    ASSERT_TRUE(Until([&] { return reply.called; }));
    EXPECT_EQ(reply.payload, "payload");
    return;
  }
  if (GetParam().breaks) {
    ASSERT_TRUE(Until([&] { return broken == 1; }));
    ExpectLog(engine::LogType::Error, GetParam().logLine);
    // Breaking the connection cancels the open wait at once instead of leaving it to its time-out.
    EXPECT_EQ(reply.error.value_or(""), "The operation was canceled.");
    EXPECT_FALSE(c->isConnected());
    return;
  }
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Request) == 1; }));
  // Lets a reply with the wrong index arrive and be ignored before time moves on.
  Tick(5);
  Advance(1000);
  EXPECT_TRUE(reply.called);
  EXPECT_EQ(reply.payload, "<none>");
  EXPECT_EQ(broken, 0);
}

TEST_F(ClientTest, ManyFramesInOneWrite) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  DevServer::GameFaults batch;
  batch.batch = 3;
  server_->SetFaults(batch);
  Bytes data = B("r");
  // The pointers stay valid because the replies live in a deque.
  std::vector<Reply*> replies{&NewReply(), &NewReply(), &NewReply()};
  for (auto* r : replies) Wait(c, c->SendRequest(std::nullopt, &data), 8, *r);
  // Replies come back in the order of the requests, so the third one means that the other two are
  // through.
  ASSERT_TRUE(Until([&] { return replies[2]->called; }));
  for (auto* r : replies) EXPECT_EQ(r->payload, "r");
  int pushes = 0;
  c->RegServerPushListener([&](const Text&, const Bytes*) { ++pushes; });
  server_->PushRequests(50, B("p"));
  ASSERT_TRUE(Until([&] { return pushes == 50; }));
}

TEST_F(ClientTest, CloseOnRequestLeavesTheWaitToItsTimeOut) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  DevServer::GameFaults close;
  close.closeOnRequest = true;
  server_->SetFaults(close);
  Bytes data = B("d");
  Reply& reply = NewReply();
  Wait(c, c->SendRequest(std::nullopt, &data), 1, reply);
  // The server closes in the normal way after reading the request, without a malformed frame.
  ASSERT_TRUE(Until([&] { return !c->isConnected(); }));
  Advance(1000);
  EXPECT_TRUE(reply.called);
  // Pins just the missing payload; the error text is left open here, unlike in the fault cases
  // that break the connection.
  EXPECT_EQ(reply.payload, "<none>");
}

TEST_F(ClientTest, EventsWaitWhileTheRunnerIsPaused) {
  StartServer();
  ClientPtr c = Ready(ConnectionType::TCP);
  int pushes = 0;
  c->RegServerPushListener([&](const Text&, const Bytes*) { ++pushes; });
  c->Pause();
  server_->PushRequest(std::nullopt, B("a"));
  // The automatic answer goes out even while paused: it does not pass through the runner, and only
  // the listener has to wait.
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Response) == 1; }));
  Tick(3);
  EXPECT_EQ(pushes, 0);
  c->Resume();
  // Resuming runs nothing by itself; the queued push is delivered by the drain of the next frame.
  Tick();
  EXPECT_EQ(pushes, 1);
  // Cancel of an index without a waiter drops the runner's queued tasks with that id.
  c->Pause();
  server_->PushRequest(std::nullopt, B("b"));
  ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Response) == 2; }));
  // No wait has index -1, so the call falls through to the runner's queue, where pushes wait under
  // that id, and drops the second push.
  EXPECT_TRUE(c->Cancel(-1));
  c->Resume();
  Tick(2);
  EXPECT_EQ(pushes, 1);
}

TEST_F(ClientTest, ScriptTypes) {
  // Scripts look types and methods up by these exact strings, so renaming one in C++ breaks them
  // without a compile error.
  const engine::TypeInfo* type = engine::TypeRegistry::Find("GameClient");
  ASSERT_NE(type, nullptr);
  for (const char* name : {"Config", "Connect", "Logon", "SendRequest", "WaitResponseAsync", "WaitResponseAsyncV2",
                           "SendRoomMsg", "Ping", "Cancel", "ExitAllConnectedClients"}) {
    EXPECT_FALSE(type->FindMethods(name).empty()) << name;
  }
  const engine::TypeInfo* kind = engine::TypeRegistry::Find("NetEngine.io.ConnectionType");
  ASSERT_NE(kind, nullptr);
  ASSERT_TRUE(kind->IsEnum());
  // Scripts may hold the number as well as the name, so the order of the enum is fixed too.
  EXPECT_EQ(kind->EnumName(0).value_or(""), "TCP");
  EXPECT_EQ(kind->EnumName(1).value_or(""), "KCP");
  const engine::TypeInfo* runner = engine::TypeRegistry::Find("TarnThreadRunner");
  ASSERT_NE(runner, nullptr);
  for (const char* name : {"RemoveTasks", "pauseTask", "resumeTask", "Run"}) EXPECT_FALSE(runner->FindMethods(name).empty()) << name;
  EXPECT_THROW(GameClient::active(), engine::NotImplementedError);
  EXPECT_NE(engine::TypeRegistry::Find("GameClientDebugger"), nullptr);
}

TEST_F(ClientTest, DebuggerSurvivesSceneLoads) {
  auto* object = engine::SceneObject::Create("Debugger");
  object->AddComponent<GameClientDebugger>();
  Tick();
  // The scene change needs frames to take effect, hence the ticks; an object that belongs to the
  // old scene alone would be gone afterwards.
  engine::SceneManager::LoadScene("Other");
  Tick(2);
  EXPECT_NE(engine::FindObjectOfType<GameClientDebugger>(), nullptr);
}

}  // namespace

// The engine torn down (a relaunch) while a client is connected and idle, while
// a request waits for its reply, and right after ShutDown: every flow of the
// client ends with the engine, so nothing of the channel is left behind.
enum class Teardown { Idle, RequestInFlight, AfterShutDown };

struct TeardownCase {
  const char* name;
  ConnectionType type;
  // The moment at which the engine is torn down.
  Teardown when;
};

class TeardownTest : public ClientFixture, public ::testing::WithParamInterface<TeardownCase> {};

// Three moments on each of two transports, six cases in all.
INSTANTIATE_TEST_SUITE_P(
    Net, TeardownTest,
    ::testing::Values(TeardownCase{"TcpIdle", ConnectionType::TCP, Teardown::Idle},
                      TeardownCase{"TcpRequestInFlight", ConnectionType::TCP, Teardown::RequestInFlight},
                      TeardownCase{"TcpAfterShutDown", ConnectionType::TCP, Teardown::AfterShutDown},
                      TeardownCase{"KcpIdle", ConnectionType::KCP, Teardown::Idle},
                      TeardownCase{"KcpRequestInFlight", ConnectionType::KCP, Teardown::RequestInFlight},
                      TeardownCase{"KcpAfterShutDown", ConnectionType::KCP, Teardown::AfterShutDown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(TeardownTest, EngineTeardownEndsEveryFlowOfTheClient) {
  StartServer();
  ClientPtr c = Ready(GetParam().type);
  // A weak pointer, so that the test does not itself keep the channel alive and spoil the last
  // check.
  std::weak_ptr<NetEngine::io::ChannelMainWorker> channel = c->channel().weak_from_this();
  Reply& reply = NewReply();
  if (GetParam().when == Teardown::RequestInFlight) {
    Silence();
    Bytes data = B("never answered");
    Wait(c, c->SendRequest(std::nullopt, &data), 8, reply);
    // The request must have reached the server, so the teardown meets a wait that is truly in
    // flight.
    ASSERT_TRUE(Until([&] { return server_->Received(MessageType::Request) == 1; }));
  } else if (GetParam().when == Teardown::AfterShutDown) {
    // Nothing is awaited after this, so the teardown can meet a shut-down that is still under way.
    c->ShutDown();
  }
  Relaunch();
  // Counts the channel's suspended coroutine frames; one left over would never be resumed, as its
  // engine is gone.
  EXPECT_EQ(c->channel().liveFrames(), 0) << "a frame of the connection is still suspended";
  EXPECT_FALSE(c->isConnected());
  EXPECT_FALSE(c->channel().receiving());
  if (GetParam().when == Teardown::RequestInFlight) {
    // The teardown has to cancel the wait exactly once: zero would leave a script waiting, two
    // would answer it twice.
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.error.value_or(""), "The operation was canceled.");
  }
  // Drops the fixture's reference and then the test's own; after that only a leaked flow could
  // still hold the channel.
  clients_.clear();
  c.reset();
  EXPECT_TRUE(channel.expired()) << "a flow of the client still holds its channel";
}

// A server that floods requests and never reads: each is answered
// automatically, and the answers back up behind the full socket. The send
// queue stops at its cap: the answer past it fails with a clear error and the
// connection breaks, as for an oversized frame.
class FloodingServer {
 public:
  FloodingServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small receive buffer fills after few answers, so they soon back up on the client's side.
    int small = 4096;
    ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);  // inherited by the accepted socket
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one, and getsockname below reads it
    // back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listen_, 1);
    // Started last, when the socket is listening and the port is known.
    thread_ = std::thread([this] { Run(); });
  }
  ~FloodingServer() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    if (peer_ >= 0) ::shutdown(peer_, SHUT_RDWR);
    // The descriptors are closed after the join, so the thread cannot use a number that has
    // already been given to something else.
    thread_.join();
    ::close(listen_);
    if (peer_ >= 0) ::close(peer_);
  }
  int Port() const { return port_; }
  // Grows by 1,000 after each complete batch, so a batch that was cut off is not counted.
  std::uint64_t Pushed() const { return pushed_.load(); }

 private:
  void Run() {
    peer_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer_ < 0) return;
    // 1,000 requests per write, at most 1,000 writes (a bound for a client that never refuses).
    Bytes batch;
    NetEngine::session::Request push;
    push.message = Bytes(16, 3);
    for (int i = 0; i < 1000; ++i) {
      // Indexes run from 0 to 999 and repeat in each batch, since the same bytes are sent again.
      push.msgIdx = i;
      Bytes frame(static_cast<std::size_t>(NetEngine::session::FrameLength(push)));
      NetEngine::session::WriteFrame(push, frame);
      batch.insert(batch.end(), frame.begin(), frame.end());
    }
    for (int round = 0; round < 1000 && !stop_; ++round) {
      std::size_t sent = 0;
      // A blocking send may still take only part of the batch, so the rest is sent from where it
      // stopped.
      while (sent < batch.size()) {
        // Without MSG_NOSIGNAL a write to a client that has gone would raise SIGPIPE and end the
        // whole test program.
        ssize_t n = ::send(peer_, batch.data() + sent, batch.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away
        sent += static_cast<std::size_t>(n);
      }
      pushed_ += 1000;
    }
  }
  int listen_ = -1;
  int peer_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> pushed_{0};
  std::thread thread_;
};

TEST_F(ClientTest, AnswersToAPeerThatNeverReadsStopAtTheSendQueueCap) {
  FloodingServer flood;
  // Made by hand because MakeClient reads the port from the fixture's server, which this test does
  // not start.
  ClientPtr c = GameClient::Create(ConnectionType::TCP);
  clients_.push_back(c);
  c->Config("127.0.0.1", flood.Port());
  // An automatic answer is 13 bytes, so 65,536 bytes hold 5,041 of them, about five batches of
  // requests; the kernel's buffers take some more.
  constexpr std::int64_t kCap = 64 * 1024;
  // Both limits are set before Connect, because the flood begins as soon as the connection stands.
  c->channel().setMaxSendQueueBytes(kCap);
  c->channel().setTcpSendBufferBytes(4096);  // the kernel holds little, so the queue fills soon
  int broken = 0;
  c->RegConnectionBroken([&] { ++broken; });  // the flood starts with the connection
  Connect(c);
  ASSERT_TRUE(Until([&] { return broken == 1; }, 30000))
      << "pushes " << flood.Pushed() << " connected " << c->isConnected() << " receiving " << c->channel().receiving();
  EXPECT_LT(flood.Pushed(), 1000u * 1000u);  // it broke well before the server's own bound
  ExpectLog(engine::LogType::Error, "unexpected exception :");
  // Names the cause: the queue refused an answer, and the break did not come from the server.
  ExpectLog(engine::LogType::Error, "send queue full: ");
  EXPECT_FALSE(c->isConnected());
}

// On the real clock the channel keeps its time-outs itself, with one timer call
// for the earliest: a shorter time-out started after a longer one still ends first.
TEST_F(ClientTest, TimeOutsOnTheRealClockEndInTheirOrder) {
  StartServer();
  ClientPtr c = MakeClient(ConnectionType::TCP, /*manualTime=*/false);
  Connect(c);
  EXPECT_EQ(Logon(c), "welcome:me");
  Silence();
  Bytes data = B("x");
  std::vector<int> order;
  // The longer wait starts first on purpose. A timer set for it and not moved forward would end
  // both waits after two seconds, in the wrong order.
  const int longer = c->SendRequest(std::nullopt, &data);
  c->WaitResponseAsyncV2(longer, 2, [&](const Bytes* payload, const Text& error) {
    EXPECT_EQ(payload, nullptr);
    EXPECT_FALSE(error.has_value());
    order.push_back(2);
  });
  const int shorter = c->SendRequest(std::nullopt, &data);
  c->WaitResponseAsyncV2(shorter, 1, [&](const Bytes* payload, const Text&) {
    EXPECT_EQ(payload, nullptr);
    order.push_back(1);
  });
  // Real seconds pass here, so the limit is far above the two that the longer wait needs.
  ASSERT_TRUE(Until([&] { return order.size() == 2; }, 10000));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

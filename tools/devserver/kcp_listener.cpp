/*
 * Runs KCP sessions over one UDP socket on a single thread, with a fault gate in each direction. A
 * datagram goes from the socket into in_gate_, when due into its sender's session, and each whole
 * message from there to the handler; what the session sends passes through Output into gate_ and
 * from there to the socket. The listener's mutex is held while sessions and handlers run, so a
 * handler must not call SetHandler, SessionCount or Stop.
 */
#include "tools/devserver/kcp_listener.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include "net/tkcp/byte_pool.h"
#include "net/tkcp/kcp_client.h"

namespace DevServer {

namespace {
// Packs address and port into 48 bits, both in the byte order they are stored in, as the value
// serves only as an identity. The cast comes before the shift, which would otherwise push the
// upper address bits out of 32.
std::uint64_t Key(const sockaddr_in& a) {
  return (static_cast<std::uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}
}  // namespace

KcpListener::Session::Session(KcpListener& server, const sockaddr_in& peer)
    : server_(server), peer_(peer), kcp_(server.options_.conv, *this) {
  kcp_.SetMtu(server.options_.mtu);
  if (server.options_.fast) TKCP::KcpTuning::Fast().ApplyTo(kcp_);
  // KCP does not flush before its first update, so this lets a new session send at once.
  kcp_.Update(TKCP::KcpNowMs());
}

// Flushes right away instead of leaving the message to the next Update in Loop.
void KcpListener::Session::SendMessage(std::span<const std::uint8_t> message) {
  kcp_.Send(message);
  kcp_.Flush();
}

void KcpListener::Session::SendData(std::span<const std::uint8_t> payload) {
  std::uint8_t stack[1024];
  std::vector<std::uint8_t> heap;
  std::uint8_t* out = stack;
  // Payloads up to 1023 bytes fit on the stack with their control byte; 1024 and more go to the
  // heap.
  if (payload.size() + 1 > sizeof stack) {
    heap.resize(payload.size() + 1);
    out = heap.data();
  }
  out[0] = 4;
  if (!payload.empty()) std::memcpy(out + 1, payload.data(), payload.size());
  SendMessage(std::span<const std::uint8_t>(out, payload.size() + 1));
}

kcp::BufferOwner KcpListener::Session::RentBuffer(int length) { return TKCP::BytePool::Shared().Rent(length); }

// Nothing is sent here: the gate copies the bytes and Loop sends them when due. A dropped datagram
// is not reported, so KCP has to resend it as after a real loss.
void KcpListener::Session::Output(kcp::BufferOwner buffer, int avalidLength) {
  server_.gate_.Offer(peer_, buffer.data(), static_cast<std::size_t>(avalidLength), TKCP::KcpNowMs());
}

KcpListener::KcpListener(KcpListenerOptions options)
    : options_(options), in_gate_(options.faults), gate_([&] {
        FaultSwitches out = options.faults;
        // Seed 1 gives 7920 for the outgoing side. With equal seeds both gates would draw the same
        // sequence.
        out.seed = options.faults.seed * 7919 + 1;  // the two directions draw apart
        return out;
      }()) {
  handler_ = std::make_shared<Handler>(&KcpListener::Answer);
}

KcpListener::~KcpListener() { Stop(); }

int KcpListener::Start(int port) {
  fd_ = NetEngine::Sockets::MakeUdpSocket();
  port_ = NetEngine::Sockets::BindLoopback(fd_.get(), port);
  // Set before the thread starts, as Loop ends as soon as it reads false.
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
  return port_;
}

void KcpListener::Stop() {
  // The exchange makes a second call, such as the destructor's after an explicit Stop, do nothing.
  if (!running_.exchange(false)) return;
  stop_.Signal();
  // Joined without the mutex, because Loop needs it to finish its pass.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  sessions_.clear();
  fd_.Reset();
}

void KcpListener::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::make_shared<Handler>(std::move(handler));
}

// Applies to datagrams offered from now on; those already held keep their due times, and the
// generators continue from where they stand.
void KcpListener::SetSwitches(const FaultSwitches& faults) {
  in_gate_.SetSwitches(faults);
  FaultSwitches out = faults;
  out.seed = faults.seed * 7919 + 1;
  gate_.SetSwitches(out);
}

int KcpListener::SessionCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(sessions_.size());
}

// Polls the counter, which runs from construction and not from this call. The count is tested
// before the clock, so a timeout of 0 still succeeds if enough have arrived.
bool KcpListener::WaitForReceived(std::uint8_t control, std::uint64_t count, int timeout_ms) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (received_[control].load() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void KcpListener::Answer(Session& session, std::span<const std::uint8_t> message) {
  if (message.empty()) return;
  switch (message[0]) {
    case 0: {
      const std::uint8_t accepted = 1;
      session.SendMessage(std::span<const std::uint8_t>(&accepted, 1));
      break;
    }
    case 2: session.Close(); break;
    case 4: session.SendMessage(message); break;  // echo: the same data message
    case 5: {
      const std::uint8_t pong = 6;
      session.SendMessage(std::span<const std::uint8_t>(&pong, 1));
      break;
    }
    default: break;
  }
}

void KcpListener::SendDatagram(const sockaddr_in& to, const std::uint8_t* data, std::size_t length) {
  ::sendto(fd_.get(), data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void KcpListener::Loop() {
  std::vector<std::uint8_t> rx(65536);
  while (running_.load()) {
    const std::uint32_t now = TKCP::KcpNowMs();
    // At most 10 ms, so sessions get their regular Update without traffic; a datagram due in 4 ms
    // shortens the wait to 4.
    int wait = 10;
    for (int d : {gate_.NextDueIn(now), in_gate_.NextDueIn(now)})
      if (d >= 0 && d < wait) wait = d;
    bool timed_out = false;
    if (!NetEngine::Sockets::WaitReadable(fd_.get(), &stop_, wait, &timed_out)) return;
    for (;;) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_.get(), rx.data(), rx.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) break;
      in_gate_.Offer(from, rx.data(), static_cast<std::size_t>(n), TKCP::KcpNowMs());
    }
    std::lock_guard lock(mutex_);
    const FaultSwitches faults = in_gate_.Switches();
    // Read after the socket is drained, so datagrams offered without a delay are already due in
    // this pass.
    const std::uint32_t t = TKCP::KcpNowMs();
    in_gate_.Due(t, [&](const sockaddr_in& from, const std::uint8_t* data, std::size_t length) {
      // The datagram has been taken from the socket and is discarded before a session sees it.
      if (faults.silent) return;
      auto& slot = sessions_[Key(from)];
      if (!slot) slot = std::make_unique<Session>(*this, from);
      slot->kcp_.Input(std::span<const std::uint8_t>(data, length));
    });
    std::shared_ptr<Handler> handler = handler_;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      Session& s = *it->second;
      s.kcp_.Update(t);
      for (;;) {
        int size = s.kcp_.PeekSize();
        if (size < 0) break;
        std::uint8_t stack[2048];
        std::vector<std::uint8_t> heap;
        std::uint8_t* out = stack;
        if (static_cast<std::size_t>(size) > sizeof stack) {
          heap.resize(static_cast<std::size_t>(size));
          out = heap.data();
        }
        // The span has room for at least one byte even when the message is empty. Such a message
        // is not counted but still reaches the handler, which has to check for it.
        int got = s.kcp_.Recv(std::span<std::uint8_t>(out, static_cast<std::size_t>(std::max(size, 1))));
        if (got < 0) break;
        if (got > 0) received_[out[0]].fetch_add(1);
        // The session exists since its first datagram but closes at its first whole message, which
        // is counted and not handled.
        if (faults.close) s.Close();
        if (!faults.silent && !s.closed_ && handler && *handler)
          (*handler)(s, std::span<const std::uint8_t>(out, static_cast<std::size_t>(got)));
      }
      // Removal waits until the messages are drained, because the handler works on a reference to
      // the session. Datagrams already in gate_ still go out.
      if (s.closed_) {
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
    // Takes a fresh time, since answers made in this pass may carry a later one than t and would
    // otherwise wait for the next pass.
    gate_.Due(TKCP::KcpNowMs(), [&](const sockaddr_in& to, const std::uint8_t* data, std::size_t length) {
      SendDatagram(to, data, length);
    });
  }
}

}  // namespace DevServer

#include "platform/engine/net/ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/time/time.h"

namespace engine {

namespace {

std::optional<Ping::StandIn>& TheStandIn() {
  static std::optional<Ping::StandIn> stand_in;
  // A static initializer runs once, so the reset is registered on the first call only.
  static const int reset = RegisterReset([] { stand_in.reset(); });
  (void)reset;
  return stand_in;
}

// The Internet checksum: big-endian 16-bit words are summed, carries folded back in, and the
// result inverted. The echo packet below sums to 0x0800 + 0x0001 = 0x0801, giving 0xF7FE.
uint16_t Checksum(const uint8_t* data, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (n % 2) sum += static_cast<uint32_t>(data[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace

void Ping::SetStandIn(std::optional<StandIn> stand_in) { TheStandIn() = stand_in; }

Ping::Ping(std::string address) : ip_(std::move(address)) {
  in_addr addr{};
  if (inet_pton(AF_INET, ip_.c_str(), &addr) != 1) {
    throw ArgumentError("Ping needs an IPv4 address, not '" + ip_ + "'", "address");
  }
  start_frame_ = Time::frameCount();
  // Copied, so a later SetStandIn does not affect this ping.
  stand_in_ = TheStandIn();
  if (stand_in_) return;
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd_ < 0) {
    done_ = true;  // the system allows no unprivileged ICMP socket
    return;
  }
  uint8_t packet[16] = {};
  packet[0] = ICMP_ECHO;
  packet[7] = 1;  // sequence 1; the kernel sets the identifier
  // Must be computed while bytes 2 and 3, the checksum field, are still zero.
  const uint16_t sum = Checksum(packet, sizeof packet);
  packet[2] = static_cast<uint8_t>(sum >> 8);
  packet[3] = static_cast<uint8_t>(sum & 0xFF);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = addr;
  sent_ = std::chrono::steady_clock::now();
  if (::sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    DestroyPing();
    done_ = true;
  }
}

Ping::~Ping() { DestroyPing(); }

void Ping::DestroyPing() {
  // Resetting fd_ makes repeated calls harmless, including the one from the destructor.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Ping::isDone() {
  if (!done_) Poll();
  return done_;
}

void Ping::Poll() {
  if (stand_in_) {
    if (stand_in_->time_ms && Time::frameCount() - start_frame_ >= stand_in_->frames) {
      done_ = true;
      time_ = *stand_in_->time_ms;
    }
    return;
  }
  if (fd_ < 0) return;
  uint8_t reply[1500];
  for (;;) {
    const ssize_t n = ::recv(fd_, reply, sizeof reply, 0);
    // Nothing has arrived yet, or the read failed; the next isDone() tries again.
    if (n <= 0) return;
    if (n >= 8 && reply[0] == ICMP_ECHOREPLY) {
      const auto elapsed = std::chrono::steady_clock::now() - sent_;
      // Measured when the reply is read, so time it spent waiting for a poll is included.
      time_ = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
      done_ = true;
      DestroyPing();
      return;
    }
  }
}

}  // namespace engine

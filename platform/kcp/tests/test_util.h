#pragma once
// Small helpers for the protocol tests: a callback that keeps every datagram,
// and segments written byte by byte (independent of the encoder under test).

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kcp/kcp.h"
#include "platform/kcp/testing/sim_link.h"

namespace kcp::test {

using Bytes = std::vector<std::uint8_t>;

// Keeps a copy of every datagram; can refuse to lend memory.
class Capture final : public IKcpCallback {
 public:
  BufferOwner RentBuffer(int length) override {
    if (refuse_rent) return {};
    return pool.Rent(static_cast<std::size_t>(length));
  }
  void Output(BufferOwner buffer, int avalidLength) override {
    datagrams.emplace_back(buffer.data(), buffer.data() + avalidLength);
  }
  Bytes TakeAll() {
    Bytes all;
    for (auto& d : datagrams) all.insert(all.end(), d.begin(), d.end());
    datagrams.clear();
    return all;
  }

  sim::BufferPool pool;
  std::vector<Bytes> datagrams;
  bool refuse_rent = false;
};

inline void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One segment as it stands on the wire.
inline Bytes Seg(std::uint32_t conv, std::uint8_t cmd, std::uint8_t frg, std::uint16_t wnd, std::uint32_t ts,
                 std::uint32_t sn, std::uint32_t una, std::string_view data = {}) {
  Bytes out;
  Put32(out, conv);
  out.push_back(cmd);
  out.push_back(frg);
  out.push_back(static_cast<std::uint8_t>(wnd));
  out.push_back(static_cast<std::uint8_t>(wnd >> 8));
  Put32(out, ts);
  Put32(out, sn);
  Put32(out, una);
  Put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::span<const std::uint8_t> View(const Bytes& b) { return {b.data(), b.size()}; }
inline std::span<const std::uint8_t> View(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Every segment header found in a run of datagrams.
inline std::vector<SegmentHeader> Headers(const std::vector<Bytes>& datagrams) {
  std::vector<SegmentHeader> out;
  for (const Bytes& d : datagrams) {
    std::size_t at = 0;
    while (at + kOverhead <= d.size()) {
      SegmentHeader h = DecodeHeader(d.data() + at);
      out.push_back(h);
      at += kOverhead + h.len;
    }
  }
  return out;
}

inline std::string RecvString(Kcp& k) {
  int size = k.PeekSize();
  if (size < 0) return "<none>";
  std::string s(static_cast<std::size_t>(size), '\0');
  int n = k.Recv({reinterpret_cast<std::uint8_t*>(s.data()), s.size()});
  return n == size ? s : "<recv failed>";
}

}  // namespace kcp::test

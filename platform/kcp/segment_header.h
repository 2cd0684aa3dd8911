#pragma once
// The 24-byte segment header on the wire, all fields little-endian:
//   conv u32 | cmd u8 | frg u8 | wnd u16 | ts u32 | sn u32 | una u32 | len u32
// followed by len bytes of data. A datagram carries one or more segments.

#include <cstddef>
#include <cstdint>

namespace kcp {

inline constexpr std::size_t kOverhead = 24;

enum Command : std::uint8_t {
  kCmdPush = 81,  // data
  kCmdAck = 82,   // acknowledgement of one sn
  kCmdWask = 83,  // window probe: asks the peer for its window
  kCmdWins = 84,  // window tell: answers a probe
};

struct SegmentHeader {
  std::uint32_t conv = 0;
  std::uint8_t cmd = 0;
  std::uint8_t frg = 0;
  std::uint16_t wnd = 0;
  std::uint32_t ts = 0;
  std::uint32_t sn = 0;
  std::uint32_t una = 0;
  std::uint32_t len = 0;

  bool operator==(const SegmentHeader&) const = default;
};

inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes the header's kOverhead bytes at out.
inline void EncodeHeader(const SegmentHeader& h, std::uint8_t* out) {
  PutU32(out, h.conv);
  out[4] = h.cmd;
  out[5] = h.frg;
  PutU16(out + 6, h.wnd);
  PutU32(out + 8, h.ts);
  PutU32(out + 12, h.sn);
  PutU32(out + 16, h.una);
  PutU32(out + 20, h.len);
}

// Reads a header from kOverhead bytes at in.
inline SegmentHeader DecodeHeader(const std::uint8_t* in) {
  SegmentHeader h;
  h.conv = GetU32(in);
  h.cmd = in[4];
  h.frg = in[5];
  h.wnd = GetU16(in + 6);
  h.ts = GetU32(in + 8);
  h.sn = GetU32(in + 12);
  h.una = GetU32(in + 16);
  h.len = GetU32(in + 20);
  return h;
}

}  // namespace kcp

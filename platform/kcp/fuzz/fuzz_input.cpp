// Feeds arbitrary datagrams to one Kcp end, interleaved with clock steps,
// sends and receives, and checks that what it keeps stays within its bounds.
//
// Input layout, repeated: one op byte, then op-specific bytes.
//   op % 4 == 0: datagram; next 2 bytes give its length (taken from the rest)
//   op % 4 == 1: clock step of the next byte's value in ms, then Update
//   op % 4 == 2: send a message of the next byte's value in bytes
//   op % 4 == 3: receive one message (rented or copied, alternately)
// Datagrams get a valid conv most of the time so the parse goes deep.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kcp/kcp.h"
#include "platform/kcp/testing/sim_link.h"

namespace {

constexpr std::uint32_t kConv = 10;

class Sink final : public kcp::IKcpCallback {
 public:
  kcp::BufferOwner RentBuffer(int length) override { return pool.Rent(static_cast<std::size_t>(length)); }
  void Output(kcp::BufferOwner buffer, int avalidLength) override {
    if (avalidLength <= 0 || static_cast<std::size_t>(avalidLength) > buffer.size()) std::abort();
    bytes += static_cast<std::size_t>(avalidLength);
  }
  kcp::sim::BufferPool pool;
  std::size_t bytes = 0;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sink sink;
  std::uint32_t now = 0xfffff000u;  // crosses the wrap within a run
  std::vector<std::uint8_t> datagram;
  std::vector<std::uint8_t> out(1 << 16);
  {
    kcp::Kcp k(kConv, sink);
    if (size > 0 && (data[0] & 1)) k.NoDelay(1, 10, 2, 1);
    if (size > 0 && (data[0] & 2)) k.SetMtu(60);
    k.Update(now);

    std::size_t at = 0;
    while (at < size) {
      std::uint8_t op = data[at++];
      switch (op % 4) {
        case 0: {
          if (at + 2 > size) break;
          std::size_t len = data[at] | (data[at + 1] << 8);
          at += 2;
          if (len > size - at) len = size - at;
          datagram.assign(data + at, data + at + len);
          at += len;
          if ((op & 0x80) == 0 && datagram.size() >= 4) {
            // Stamp the conv into every 24-byte header slot the data holds.
            std::size_t p = 0;
            while (p + kcp::kOverhead <= datagram.size()) {
              kcp::PutU32(datagram.data() + p, kConv);
              std::uint32_t seg_len = kcp::GetU32(datagram.data() + p + 20);
              if (op & 0x40) {
                seg_len %= 64;
                kcp::PutU32(datagram.data() + p + 20, seg_len);
              }
              if (seg_len > datagram.size() - p - kcp::kOverhead) break;
              p += kcp::kOverhead + seg_len;
            }
          }
          k.Input({datagram.data(), datagram.size()});
          break;
        }
        case 1:
          if (at < size) now += data[at++];
          k.Update(now);
          (void)k.Check(now);
          break;
        case 2:
          if (at < size) {
            std::vector<std::uint8_t> msg(data[at++] * 7u, op);
            k.Send({msg.data(), msg.size()});
          }
          break;
        default:
          if (op & 0x10) {
            kcp::Received r = k.TryRecv();
            Check(r.length < 0 || static_cast<std::size_t>(r.length) <= r.buffer.size());
          } else {
            (void)k.Recv({out.data(), out.size()});
          }
          break;
      }
      kcp::KcpStats s = k.Stats();
      Check(s.rcv_buf <= s.rcv_wnd && s.rcv_queue <= s.rcv_wnd);
      Check(s.acks <= k.AckLimit());
      Check(s.rto >= 1 && s.rto <= static_cast<std::int32_t>(kcp::kRtoMax));
      Check(kcp::TimeDiff(k.Check(now), now) >= 0);
    }
  }
  Check(sink.pool.Outstanding() == 0);
  return 0;
}

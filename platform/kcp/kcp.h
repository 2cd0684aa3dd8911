#pragma once
// Kcp: one end of a KCP conversation, the reliable, ordered delivery of whole
// messages over datagrams. A pure protocol core: it does no I/O, has no thread
// and no clock. The owner feeds it received datagrams (Input) and the current
// time in milliseconds (Update, Check); the core asks the owner for memory
// (IKcpCallback::RentBuffer) and hands every finished datagram, with the
// ownership of its block, to IKcpCallback::Output.
//
// Wire format and timing are the standard ones (segment header in
// segment_header.h): message fragmentation, the acknowledgement list and una,
// RTT estimate and RTO with back-off, fast retransmit, window probing,
// congestion window with slow start, dead-link counting.
//
// Threads: every public call takes one internal lock for its whole duration,
// so calls from several threads (an update thread and the main thread) are
// serialised. While the lock is held the core calls out only to the owner's
// RentBuffer and Output, which therefore must not call back into this object.
//
// Time: a 32-bit millisecond clock that may wrap; all comparisons are made on
// the signed difference, so only intervals under 2^31 ms matter.
//
// Memory: a segment's data lives right behind its record, in a cache-line
// aligned block of its payload's size class (blocks of 64 bytes doubling to
// 1 KiB, then whole segments for anything above half the MSS), cut one after
// another from 16 KiB slabs of that class;
// the object pools records by class and reuses them, so steady traffic
// allocates nothing. What input can make it keep is bounded:
// at most rcv_wnd segments out of order plus rcv_wnd segments ready to be read,
// each no bigger than the datagram that carried it, and at most AckLimit()
// pending acknowledgements (a full list is flushed at once).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/kcp/buffer_owner.h"
#include "platform/kcp/kcp_callback.h"
#include "platform/kcp/segment_header.h"

namespace kcp {

inline constexpr std::uint32_t kRtoNoDelayMin = 30;  // minimum RTO in no-delay mode
inline constexpr std::uint32_t kRtoMin = 100;        // minimum RTO otherwise
inline constexpr std::uint32_t kRtoDefault = 200;
inline constexpr std::uint32_t kRtoMax = 60000;
inline constexpr std::uint32_t kWndSndDefault = 128;
inline constexpr std::uint32_t kWndRcvDefault = 128;
inline constexpr std::uint32_t kMtuDefault = 1400;
inline constexpr std::uint32_t kMtuMin = 50;
inline constexpr std::uint32_t kIntervalDefault = 100;
inline constexpr std::uint32_t kDeadLinkDefault = 20;
inline constexpr std::uint32_t kFastAckLimit = 5;
inline constexpr std::uint32_t kProbeInit = 7000;
inline constexpr std::uint32_t kProbeLimit = 120000;
inline constexpr std::uint32_t kThreshInit = 2;
inline constexpr std::uint32_t kThreshMin = 2;

// Signed distance from `earlier` to `later` on the wrapping millisecond clock.
inline std::int32_t TimeDiff(std::uint32_t later, std::uint32_t earlier) {
  return static_cast<std::int32_t>(later - earlier);
}

// Result of TryRecv: one whole message at the start of buffer, or a negative
// length (and no buffer) when none is ready.
struct Received {
  BufferOwner buffer;
  int length = -1;
};

// A snapshot of the protocol state, for tests and diagnostics.
struct KcpStats {
  std::uint32_t snd_una = 0, snd_nxt = 0, rcv_nxt = 0;
  std::int32_t srtt = 0, rttval = 0, rto = 0, minrto = 0;
  std::uint32_t cwnd = 0, ssthresh = 0, rmt_wnd = 0, snd_wnd = 0, rcv_wnd = 0;
  std::uint32_t interval = 0, mtu = 0, mss = 0;
  std::size_t snd_queue = 0, snd_buf = 0, rcv_buf = 0, rcv_queue = 0, acks = 0;
  std::size_t segments = 0;  // segment records made so far (in use or pooled)
  std::uint32_t xmit = 0;    // retransmissions so far
  std::int32_t state = 0;    // -1 once the link is dead
};

struct Segment;

class Kcp {
 public:
  // A conversation `conv` (both ends must use the same) whose buffers and
  // datagrams go through `callback`, which must outlive the object.
  Kcp(std::uint32_t conv, IKcpCallback& callback);
  ~Kcp();
  Kcp(const Kcp&) = delete;
  Kcp& operator=(const Kcp&) = delete;

  // Queues one whole message (copied). 0 on success; -2 when it would need as
  // many fragments as the receive window or more (nothing is queued). An empty
  // message is one empty segment.
  int Send(std::span<const std::uint8_t> data);

  // Takes in one received datagram. 0 when every segment was taken; -1 for a
  // datagram shorter than a header or a wrong conv, -2 for a length beyond the
  // bytes present, -3 for an unknown command. A bad segment ends the parse;
  // the segments before it stay taken.
  int Input(std::span<const std::uint8_t> datagram);

  // Advances the clock to `current` and flushes when a flush is due. Call it
  // repeatedly (every interval, or at the times Check gives).
  void Update(std::uint32_t current);

  // When the next Update is due: never earlier than `current`, at most one
  // interval later.
  std::uint32_t Check(std::uint32_t current) const;

  // Emits everything pending now: acknowledgements, probes, new and due data.
  // Does nothing before the first Update.
  void Flush();

  // Size of the next whole message, or -1 when none is ready.
  int PeekSize() const;

  // Takes the next whole message into a block rented from the owner. A
  // negative length when none is ready, or when the owner lent no block big
  // enough (the message then stays for a later call).
  Received TryRecv();

  // Copies the next whole message into out. Its size; -1 when none is ready,
  // -2 when out is too small (the message stays).
  int Recv(std::span<std::uint8_t> out);

  // Largest datagram; values below 50 are refused with -1.
  int SetMtu(int mtu);
  // Flush interval in ms, clamped to [10, 5000].
  void SetInterval(int interval);
  // The usual tuning set; a negative value leaves that setting. nodelay > 0
  // lowers the minimum RTO and softens the back-off (2: softer still);
  // resend > 0 retransmits a segment skipped that many times; nc != 0 turns the
  // congestion window off.
  void NoDelay(int nodelay, int interval, int resend, int nc);
  // Send and receive windows in segments; 0 or less leaves one unchanged. The
  // receive window is never set below the default (it bounds message size).
  void SetWindowSize(int sndwnd, int rcvwnd);
  // Overrides the minimum RTO (ms).
  void SetMinRto(int minrto);
  // Transmissions of one segment after which the link counts as dead.
  void SetDeadLink(std::uint32_t count);
  // Stream mode: sends are coalesced into full segments and read back one
  // segment at a time, without message boundaries.
  void SetStreamMode(bool stream);

  // Segments not yet acknowledged (sent or waiting to be sent).
  int WaitSnd() const;
  // Their payload bytes, plus kSegmentOverheadBytes for each segment's record.
  std::int64_t WaitSndBytes() const;
  static constexpr std::size_t kSegmentOverheadBytes = 64;
  // -1 once one segment was transmitted dead-link times without an ack.
  std::int32_t State() const;
  bool IsDeadLink() const { return State() < 0; }
  std::uint32_t Conv() const { return conv_; }
  // How many acknowledgements may wait for a flush before one is forced.
  std::size_t AckLimit() const;
  KcpStats Stats() const;

  // Segment records are pooled in this many size classes of their data.
  static constexpr int kSizeClasses = 6;

  // The conversation number of a datagram (0 when too short).
  static std::uint32_t ReadConv(std::span<const std::uint8_t> datagram);

 private:
  struct SegList {
    Segment* head = nullptr;
    Segment* tail = nullptr;
    std::size_t size = 0;
  };
  struct Ack {
    std::uint32_t sn;
    std::uint32_t ts;
  };

  // Everything below runs with mutex_ held.
  Segment* NewSegment(std::size_t capacity);
  void FreeSegment(Segment* seg);
  static void PushBack(SegList& list, Segment* seg);
  static void InsertAfter(SegList& list, Segment* pos, Segment* seg);
  static void Unlink(SegList& list, Segment* seg);
  void FreeAll(SegList& list);

  std::size_t MessageSegments() const;
  int PeekSizeLocked() const;
  std::size_t AckLimitLocked() const;
  int RecvLocked(std::uint8_t* out, std::size_t capacity);
  void MoveReady();
  void UpdateAck(std::int32_t rtt);
  void ShrinkBuf();
  void ParseAck(std::uint32_t sn);
  void ParseUna(std::uint32_t una);
  void ParseFastAck(std::uint32_t sn, std::uint32_t ts);
  void PushAck(std::uint32_t sn, std::uint32_t ts);
  void TakeData(const SegmentHeader& h, const std::uint8_t* data);
  std::uint16_t WndUnused() const;
  void FlushLocked();
  void UpdateLocked(std::uint32_t current);
  // Writes every pending acknowledgement and returns their shared header (the
  // last one's sn and ts).
  SegmentHeader WriteAcks();
  std::uint8_t* Reserve(std::size_t need);
  void EmitDatagram();

  mutable std::mutex mutex_;
  IKcpCallback& callback_;
  const std::uint32_t conv_;
  std::uint32_t mtu_ = kMtuDefault;
  std::uint32_t mss_ = kMtuDefault - kOverhead;
  std::int32_t state_ = 0;
  std::uint32_t snd_una_ = 0, snd_nxt_ = 0, rcv_nxt_ = 0;
  std::uint32_t ssthresh_ = kThreshInit;
  std::int32_t rx_rttval_ = 0, rx_srtt_ = 0;
  std::int32_t rx_rto_ = kRtoDefault, rx_minrto_ = kRtoMin;
  std::uint32_t snd_wnd_ = kWndSndDefault, rcv_wnd_ = kWndRcvDefault, rmt_wnd_ = kWndRcvDefault;
  std::uint32_t cwnd_ = 0, incr_ = 0, probe_ = 0;
  // The clock as last given to Update; written without the lock by an Update
  // that has nothing to flush, so it is atomic (read under the lock elsewhere).
  std::atomic<std::uint32_t> current_{0};
  std::uint32_t interval_ = kIntervalDefault, ts_flush_ = kIntervalDefault;
  // ts_flush_ as last published by a locked Update, and whether one has run:
  // lets an Update with no flush due cost a comparison instead of the lock.
  std::atomic<std::uint32_t> next_flush_{0};
  std::atomic<bool> flush_known_{false};
  std::uint32_t xmit_ = 0;
  std::uint32_t nodelay_ = 0;
  bool updated_ = false;
  std::uint32_t ts_probe_ = 0, probe_wait_ = 0;
  std::uint32_t dead_link_ = kDeadLinkDefault;
  std::uint32_t fastresend_ = 0, fastlimit_ = kFastAckLimit;
  bool nocwnd_ = false;
  bool stream_ = false;

  SegList snd_queue_, snd_buf_, rcv_buf_, rcv_queue_;
  std::size_t snd_bytes_ = 0;  // payload bytes in snd_queue_ and snd_buf_
  Segment* free_[kSizeClasses] = {};  // pooled records by size class, linked through next
  struct Slab {
    std::uint8_t* next = nullptr;
    std::uint8_t* end = nullptr;
  };
  Slab slab_[kSizeClasses];      // where each class cuts its next record
  std::vector<void*> slabs_;     // every slab, freed with the object
  std::size_t segments_ = 0;  // records made
  std::vector<Ack> acks_;

  BufferOwner out_;  // datagram being built by a flush
  std::size_t out_len_ = 0;
};

}  // namespace kcp

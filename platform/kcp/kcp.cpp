#include "platform/kcp/kcp.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kcp {

namespace {
constexpr std::uint32_t kAskSend = 1;  // we must send a window probe
constexpr std::uint32_t kAskTell = 2;  // we must tell our window
constexpr std::uint32_t kMaxFragments = kWndRcvDefault;  // a message's fragments stay below every standard peer's window
constexpr std::uint32_t kMaxWindow = 0xffff;  // wnd is two bytes
constexpr std::int32_t kTimeResync = 10000;   // a clock jump beyond this restarts the flush schedule
}  // namespace

// One segment with its data right behind it in the same block, sized to the
// payload's size class, kept in the pool of that class and linked into one
// queue at a time. Small segments are small: a thousand of them in flight
// stay close together instead of each spanning a whole MSS.
struct Segment {
  Segment* prev = nullptr;
  Segment* next = nullptr;
  std::uint32_t sn = 0;
  std::uint32_t frg = 0;
  std::uint32_t ts = 0;
  std::uint32_t len = 0;
  std::uint32_t resendts = 0;
  std::uint32_t rto = 0;
  std::uint32_t fastack = 0;
  std::uint32_t xmit = 0;
  std::uint32_t capacity = 0;  // bytes behind the record
  std::int32_t klass = -1;     // its pool; -1: bigger than every class, freed at once
  std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

namespace {

static_assert(sizeof(Segment) % alignof(Segment) == 0);

// Blocks are cache-line aligned, so a walk over the queues reads one line per
// segment. The size classes are blocks of 64 bytes doubling up to 1 KiB (the
// data gets what the record leaves), then one class of whole segments, for
// anything above half the MSS (records of the MSS itself).
constexpr std::size_t kLine = 64;
constexpr int kWholeClass = Kcp::kSizeClasses - 1;
constexpr std::size_t BlockBytes(int klass) { return kLine << klass; }
constexpr std::size_t ClassData(int klass) { return BlockBytes(klass) - sizeof(Segment); }
static_assert(sizeof(Segment) < kLine);

int ClassOf(std::size_t size, std::size_t mss) {
  if (size > mss / 2) return kWholeClass;
  for (int klass = 0; klass < kWholeClass; ++klass) {
    if (ClassData(klass) >= size) return klass;
  }
  return kWholeClass;
}

constexpr std::size_t BlockFor(std::size_t capacity) { return (sizeof(Segment) + capacity + kLine - 1) / kLine * kLine; }

// A record of its own, for data bigger than every class; freed at once.
Segment* MakeSegment(std::size_t capacity, int klass) {
  const std::size_t block = BlockFor(capacity);
  Segment* seg = new (::operator new(block, std::align_val_t{kLine})) Segment;
  seg->capacity = static_cast<std::uint32_t>(block - sizeof(Segment));
  seg->klass = klass;
  return seg;
}

constexpr std::size_t kSlabBytes = 16 * 1024;

void DeleteSegment(Segment* seg) {
  seg->~Segment();
  ::operator delete(static_cast<void*>(seg), std::align_val_t{kLine});
}

}  // namespace

Kcp::Kcp(std::uint32_t conv, IKcpCallback& callback) : callback_(callback), conv_(conv) {
  acks_.reserve(AckLimitLocked());
}

Kcp::~Kcp() {
  FreeAll(snd_queue_);
  FreeAll(snd_buf_);
  FreeAll(rcv_buf_);
  FreeAll(rcv_queue_);
  for (void* slab : slabs_) ::operator delete(slab, std::align_val_t{kLine});
  out_.Reset();
}

// ---- segment pool and lists ----

Segment* Kcp::NewSegment(std::size_t capacity) {
  int klass = ClassOf(capacity, mss_);
  std::size_t bytes = klass < kWholeClass ? ClassData(klass) : std::max<std::size_t>(capacity, mss_);
  if (klass == kWholeClass && capacity > mss_) klass = -1;  // beyond any segment (a raised MTU's leftovers aside)
  Segment* seg = klass >= 0 ? free_[klass] : nullptr;
  while (seg) {
    free_[klass] = seg->next;
    if (seg->capacity >= capacity) break;
    seg = free_[klass];  // pooled under a smaller MSS: left in its slab, never used again
  }
  if (!seg && klass < 0) {
    seg = MakeSegment(bytes, klass);
    ++segments_;
  } else if (!seg) {
    // Cut from the class's slab, so records made one after another (a burst
    // of sends) lie one after another in memory.
    Slab& slab = slab_[klass];
    const std::size_t block = BlockFor(bytes);
    if (slab.end - slab.next < static_cast<std::ptrdiff_t>(block)) {
      const std::size_t size = std::max(kSlabBytes, block * 4);
      auto* fresh = static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{kLine}));
      slabs_.push_back(fresh);
      slab.next = fresh;
      slab.end = fresh + size;
    }
    seg = new (slab.next) Segment;
    slab.next += block;
    seg->capacity = static_cast<std::uint32_t>(block - sizeof(Segment));
    seg->klass = klass;
    ++segments_;
  }
  seg->prev = seg->next = nullptr;
  seg->len = seg->frg = seg->sn = seg->ts = 0;
  seg->resendts = seg->rto = seg->fastack = seg->xmit = 0;
  return seg;
}

void Kcp::FreeSegment(Segment* seg) {
  if (seg->klass < 0) {
    DeleteSegment(seg);
    --segments_;
    return;
  }
  seg->prev = nullptr;
  seg->next = free_[seg->klass];
  free_[seg->klass] = seg;
}

void Kcp::InsertAfter(SegList& list, Segment* pos, Segment* seg) {
  if (!pos) {  // at the front
    seg->prev = nullptr;
    seg->next = list.head;
    if (list.head) {
      list.head->prev = seg;
    } else {
      list.tail = seg;
    }
    list.head = seg;
  } else {
    seg->prev = pos;
    seg->next = pos->next;
    if (pos->next) {
      pos->next->prev = seg;
    } else {
      list.tail = seg;
    }
    pos->next = seg;
  }
  ++list.size;
}

void Kcp::PushBack(SegList& list, Segment* seg) { InsertAfter(list, list.tail, seg); }

void Kcp::Unlink(SegList& list, Segment* seg) {
  if (seg->prev) {
    seg->prev->next = seg->next;
  } else {
    list.head = seg->next;
  }
  if (seg->next) {
    seg->next->prev = seg->prev;
  } else {
    list.tail = seg->prev;
  }
  seg->prev = seg->next = nullptr;
  --list.size;
}

void Kcp::FreeAll(SegList& list) {
  while (Segment* seg = list.head) {
    list.head = seg->next;
    if (seg->klass < 0) DeleteSegment(seg);  // the others go with their slabs
  }
  list = SegList{};
}

// ---- sending ----

int Kcp::Send(std::span<const std::uint8_t> data) {
  std::lock_guard lock(mutex_);
  const std::uint8_t* p = data.data();
  std::size_t len = data.size();

  if (stream_) {
    // Top up the last queued segment before making new ones, once the rest is known to fit.
    if (Segment* old = snd_queue_.tail; old && old->len < mss_) {
      std::size_t extend = std::min<std::size_t>(len, mss_ - old->len);
      const std::size_t rest = len - extend;
      if (rest > 0 && (rest + mss_ - 1) / mss_ >= kMaxFragments) return -2;  // a refused send queues nothing
      if (old->capacity < old->len + extend) {
        // Moves into a record of the class that holds the grown payload.
        Segment* grown = NewSegment(old->len + extend);
        std::memcpy(grown->data(), old->data(), old->len);
        grown->len = old->len;
        Unlink(snd_queue_, old);
        PushBack(snd_queue_, grown);
        FreeSegment(old);
        old = grown;
      }
      if (extend) std::memcpy(old->data() + old->len, p, extend);
      old->len += static_cast<std::uint32_t>(extend);
      snd_bytes_ += extend;
      old->frg = 0;
      p += extend;
      len -= extend;
    }
    if (len == 0) return 0;
  }

  std::size_t count = len <= mss_ ? 1 : (len + mss_ - 1) / mss_;
  // Bounded by what every standard peer's default window can take whole, not
  // by our own window: a raised window must not accept undeliverable messages.
  if (count >= kMaxFragments) return -2;

  for (std::size_t i = 0; i < count; ++i) {
    std::size_t size = std::min<std::size_t>(len, mss_);
    Segment* seg = NewSegment(size);
    if (size) std::memcpy(seg->data(), p, size);
    seg->len = static_cast<std::uint32_t>(size);
    seg->frg = stream_ ? 0 : static_cast<std::uint32_t>(count - i - 1);
    PushBack(snd_queue_, seg);
    snd_bytes_ += size;
    p += size;
    len -= size;
  }
  return 0;
}

// ---- receiving ----

// A message is the segments up to and including the first with frg 0, and
// never more than its first segment's frg + 1 (what an honest sender counts
// down from). The bound keeps a peer that never sends frg 0 from joining the
// whole queue into one message whose size would overflow an int.
std::size_t Kcp::MessageSegments() const {
  const Segment* seg = rcv_queue_.head;
  if (!seg) return 0;
  const std::size_t limit = static_cast<std::size_t>(seg->frg) + 1;
  if (rcv_queue_.size < limit) return 0;
  std::size_t count = 0;
  while (seg && count < limit) {
    ++count;
    if (seg->frg == 0) break;
    seg = seg->next;
  }
  return count;
}

int Kcp::PeekSizeLocked() const {
  std::size_t count = MessageSegments();
  if (count == 0) return -1;
  std::size_t length = 0;
  for (const Segment* seg = rcv_queue_.head; count > 0; seg = seg->next, --count) length += seg->len;
  return static_cast<int>(length);
}

int Kcp::PeekSize() const {
  std::lock_guard lock(mutex_);
  return PeekSizeLocked();
}

void Kcp::MoveReady() {
  while (Segment* seg = rcv_buf_.head) {
    if (seg->sn != rcv_nxt_ || rcv_queue_.size >= rcv_wnd_) break;
    Unlink(rcv_buf_, seg);
    PushBack(rcv_queue_, seg);
    ++rcv_nxt_;
  }
}

int Kcp::RecvLocked(std::uint8_t* out, std::size_t capacity) {
  int peek = PeekSizeLocked();
  if (peek < 0) return -1;
  if (static_cast<std::size_t>(peek) > capacity) return -2;

  bool recover = rcv_queue_.size >= rcv_wnd_;
  std::size_t length = 0;
  for (std::size_t count = MessageSegments(); count > 0; --count) {
    Segment* seg = rcv_queue_.head;
    if (seg->len) std::memcpy(out + length, seg->data(), seg->len);
    length += seg->len;
    Unlink(rcv_queue_, seg);
    FreeSegment(seg);
  }
  MoveReady();
  // The queue had closed our window; tell the peer it is open again.
  if (recover && rcv_queue_.size < rcv_wnd_) probe_ |= kAskTell;
  return static_cast<int>(length);
}

int Kcp::Recv(std::span<std::uint8_t> out) {
  std::lock_guard lock(mutex_);
  return RecvLocked(out.data(), out.size());
}

Received Kcp::TryRecv() {
  std::lock_guard lock(mutex_);
  Received result;
  int peek = PeekSizeLocked();
  if (peek < 0) return result;
  // At least one byte, so an owner that lends nothing for 0 cannot block an
  // empty message forever.
  BufferOwner buffer = callback_.RentBuffer(std::max(peek, 1));
  if (!buffer || buffer.size() < static_cast<std::size_t>(peek)) return result;
  result.length = RecvLocked(buffer.data(), buffer.size());
  result.buffer = std::move(buffer);
  return result;
}

// ---- input ----

void Kcp::UpdateAck(std::int32_t rtt) {
  // 64-bit arithmetic: ts comes from the wire and may be anything.
  std::int64_t srtt = rx_srtt_, rttval = rx_rttval_;
  if (srtt == 0) {
    srtt = rtt;
    rttval = rtt / 2;
  } else {
    std::int64_t delta = rtt - srtt;
    if (delta < 0) delta = -delta;
    rttval = (3 * rttval + delta) / 4;
    srtt = (7 * srtt + rtt) / 8;
    if (srtt < 1) srtt = 1;
  }
  rx_srtt_ = static_cast<std::int32_t>(srtt);
  rx_rttval_ = static_cast<std::int32_t>(rttval);
  std::int64_t rto = srtt + std::max<std::int64_t>(interval_, 4 * rttval);
  rto = std::min<std::int64_t>(std::max<std::int64_t>(rx_minrto_, rto), kRtoMax);
  rx_rto_ = static_cast<std::int32_t>(rto);
}

void Kcp::ShrinkBuf() { snd_una_ = snd_buf_.head ? snd_buf_.head->sn : snd_nxt_; }

void Kcp::ParseAck(std::uint32_t sn) {
  if (TimeDiff(sn, snd_una_) < 0 || TimeDiff(sn, snd_nxt_) >= 0) return;
  for (Segment* seg = snd_buf_.head; seg; seg = seg->next) {
    if (seg->sn == sn) {
      Unlink(snd_buf_, seg);
      snd_bytes_ -= seg->len;
      FreeSegment(seg);
      break;
    }
    if (TimeDiff(sn, seg->sn) < 0) break;
  }
}

void Kcp::ParseUna(std::uint32_t una) {
  while (Segment* seg = snd_buf_.head) {
    if (TimeDiff(una, seg->sn) <= 0) break;
    Unlink(snd_buf_, seg);
    snd_bytes_ -= seg->len;
    FreeSegment(seg);
  }
}

// `sn` was acknowledged with the echoed send time `ts`. A segment before it
// counts a skip only when that acknowledged segment was sent no earlier than
// the segment's own last transmission: an ack of something sent before a
// resend says nothing about whether the resend got through.
void Kcp::ParseFastAck(std::uint32_t sn, std::uint32_t ts) {
  if (TimeDiff(sn, snd_una_) < 0 || TimeDiff(sn, snd_nxt_) >= 0) return;
  for (Segment* seg = snd_buf_.head; seg; seg = seg->next) {
    if (TimeDiff(sn, seg->sn) < 0) break;
    if (sn != seg->sn && TimeDiff(ts, seg->ts) >= 0) ++seg->fastack;
  }
}

std::size_t Kcp::AckLimitLocked() const { return 2 * static_cast<std::size_t>(rcv_wnd_); }

std::size_t Kcp::AckLimit() const {
  std::lock_guard lock(mutex_);
  return AckLimitLocked();
}

void Kcp::PushAck(std::uint32_t sn, std::uint32_t ts) {
  if (acks_.size() >= AckLimitLocked()) {
    if (!updated_) return;  // nothing can be sent yet; the peer will retransmit
    WriteAcks();
    EmitDatagram();
  }
  acks_.push_back({sn, ts});
}

void Kcp::TakeData(const SegmentHeader& h, const std::uint8_t* data) {
  std::uint32_t sn = h.sn;
  if (TimeDiff(sn, rcv_nxt_ + rcv_wnd_) >= 0 || TimeDiff(sn, rcv_nxt_) < 0) return;

  // rcv_buf is ordered by sn; new data usually lands at the back.
  Segment* pos = rcv_buf_.tail;
  for (; pos; pos = pos->prev) {
    if (pos->sn == sn) return;  // a duplicate
    if (TimeDiff(sn, pos->sn) > 0) break;
  }
  Segment* seg = NewSegment(h.len);
  if (h.len) std::memcpy(seg->data(), data, h.len);
  seg->sn = sn;
  seg->frg = h.frg;
  seg->ts = h.ts;
  seg->len = h.len;
  InsertAfter(rcv_buf_, pos, seg);
  MoveReady();
}

int Kcp::Input(std::span<const std::uint8_t> datagram) {
  std::lock_guard lock(mutex_);
  const std::uint8_t* p = datagram.data();
  std::size_t size = datagram.size();
  if (!p || size < kOverhead) return -1;

  const std::uint32_t prev_una = snd_una_;
  bool got_ack = false;
  std::uint32_t maxack = 0, latest_ts = 0;
  int result = 0;

  while (size >= kOverhead) {
    SegmentHeader h = DecodeHeader(p);
    if (h.conv != conv_) {
      result = -1;
      break;
    }
    p += kOverhead;
    size -= kOverhead;
    if (h.len > size) {
      result = -2;
      break;
    }
    if (h.cmd != kCmdPush && h.cmd != kCmdAck && h.cmd != kCmdWask && h.cmd != kCmdWins) {
      result = -3;
      break;
    }

    rmt_wnd_ = h.wnd;
    ParseUna(h.una);
    ShrinkBuf();

    switch (h.cmd) {
      case kCmdAck:
        if (TimeDiff(current_, h.ts) >= 0) UpdateAck(TimeDiff(current_, h.ts));
        ParseAck(h.sn);
        ShrinkBuf();
        // The ack that drives fast resends: the first of the datagram, replaced
        // only by one whose sn is higher and whose echoed send time is later.
        if (!got_ack) {
          got_ack = true;
          maxack = h.sn;
          latest_ts = h.ts;
        } else if (TimeDiff(h.sn, maxack) > 0 && TimeDiff(h.ts, latest_ts) > 0) {
          maxack = h.sn;
          latest_ts = h.ts;
        }
        break;
      case kCmdPush:
        // A message of rcv_wnd fragments or more could never be read whole:
        // refuse such fragments instead of letting them block the queue.
        if (TimeDiff(h.sn, rcv_nxt_ + rcv_wnd_) < 0 && h.frg < rcv_wnd_) {
          // Acknowledged even when below rcv_nxt: our earlier ack may be lost.
          PushAck(h.sn, h.ts);
          if (TimeDiff(h.sn, rcv_nxt_) >= 0) TakeData(h, p);
        }
        break;
      case kCmdWask:
        probe_ |= kAskTell;
        break;
      default:  // kCmdWins: the window was read above
        break;
    }
    p += h.len;
    size -= h.len;
  }

  if (got_ack) ParseFastAck(maxack, latest_ts);

  // Congestion window: slow start below ssthresh, then additive increase.
  if (TimeDiff(snd_una_, prev_una) > 0 && cwnd_ < rmt_wnd_) {
    const std::uint64_t mss = mss_;
    if (cwnd_ < ssthresh_) {
      ++cwnd_;
      incr_ += mss_;
    } else {
      if (incr_ < mss) incr_ = mss_;
      incr_ += static_cast<std::uint32_t>((mss * mss) / incr_ + mss / 16);
      if ((static_cast<std::uint64_t>(cwnd_) + 1) * mss <= incr_) {
        cwnd_ = static_cast<std::uint32_t>((incr_ + mss - 1) / (mss > 0 ? mss : 1));
      }
    }
    if (cwnd_ > rmt_wnd_) {
      cwnd_ = rmt_wnd_;
      incr_ = rmt_wnd_ * mss_;
    }
  }
  return result;
}

// ---- output ----

std::uint16_t Kcp::WndUnused() const {
  if (rcv_queue_.size < rcv_wnd_) return static_cast<std::uint16_t>(rcv_wnd_ - rcv_queue_.size);
  return 0;
}

std::uint8_t* Kcp::Reserve(std::size_t need) {
  if (out_ && out_len_ + need > mtu_) EmitDatagram();
  if (!out_) {
    std::size_t want = std::max<std::size_t>(mtu_, need);
    out_ = callback_.RentBuffer(static_cast<int>(want));
    out_len_ = 0;
    if (!out_ || out_.size() < want) {
      out_.Reset();  // no memory: this datagram is lost, retransmission covers it
      return nullptr;
    }
  }
  std::uint8_t* p = out_.data() + out_len_;
  out_len_ += need;
  return p;
}

void Kcp::EmitDatagram() {
  if (out_ && out_len_ > 0) callback_.Output(std::move(out_), static_cast<int>(out_len_));
  out_.Reset();
  out_len_ = 0;
}

SegmentHeader Kcp::WriteAcks() {
  SegmentHeader seg;
  seg.conv = conv_;
  seg.cmd = kCmdAck;
  seg.wnd = WndUnused();
  seg.una = rcv_nxt_;
  for (const Ack& ack : acks_) {
    seg.sn = ack.sn;
    seg.ts = ack.ts;
    if (std::uint8_t* p = Reserve(kOverhead)) EncodeHeader(seg, p);
  }
  acks_.clear();
  return seg;
}

void Kcp::FlushLocked() {
  if (!updated_) return;
  const std::uint32_t current = current_;
  bool change = false;
  bool lost = false;

  // Acknowledgements. The probes below reuse this header, as the peer expects
  // (they carry the sn and ts of the last acknowledgement, or zeros).
  SegmentHeader seg = WriteAcks();

  // The peer's window is closed: probe it, less and less often.
  if (rmt_wnd_ == 0) {
    if (probe_wait_ == 0) {
      probe_wait_ = kProbeInit;
      ts_probe_ = current + probe_wait_;
    } else if (TimeDiff(current, ts_probe_) >= 0) {
      if (probe_wait_ < kProbeInit) probe_wait_ = kProbeInit;
      probe_wait_ += probe_wait_ / 2;
      if (probe_wait_ > kProbeLimit) probe_wait_ = kProbeLimit;
      ts_probe_ = current + probe_wait_;
      probe_ |= kAskSend;
    }
  } else {
    ts_probe_ = 0;
    probe_wait_ = 0;
  }
  if (probe_ & kAskSend) {
    seg.cmd = kCmdWask;
    if (std::uint8_t* p = Reserve(kOverhead)) EncodeHeader(seg, p);
  }
  if (probe_ & kAskTell) {
    seg.cmd = kCmdWins;
    if (std::uint8_t* p = Reserve(kOverhead)) EncodeHeader(seg, p);
  }
  probe_ = 0;

  // Move what the window allows from the queue into flight.
  std::uint32_t cwnd = std::min(snd_wnd_, rmt_wnd_);
  if (!nocwnd_) cwnd = std::min(cwnd_, cwnd);
  while (TimeDiff(snd_nxt_, snd_una_ + cwnd) < 0) {
    Segment* s = snd_queue_.head;
    if (!s) break;
    Unlink(snd_queue_, s);
    PushBack(snd_buf_, s);
    s->ts = current;
    s->sn = snd_nxt_++;
    s->resendts = current;
    s->rto = static_cast<std::uint32_t>(rx_rto_);
    s->fastack = 0;
    s->xmit = 0;
  }

  const std::uint32_t resent = fastresend_ > 0 ? fastresend_ : 0xffffffffu;
  const std::uint32_t rtomin = nodelay_ == 0 ? static_cast<std::uint32_t>(rx_rto_ >> 3) : 0;

  for (Segment* s = snd_buf_.head; s; s = s->next) {
    // The usual case first: sent before, not due, not skipped often enough.
    if (s->xmit != 0 && TimeDiff(current, s->resendts) < 0 && s->fastack < resent) [[likely]] continue;
    bool needsend = false;
    if (s->xmit == 0) {
      needsend = true;
      ++s->xmit;
      s->rto = static_cast<std::uint32_t>(rx_rto_);
      s->resendts = current + s->rto + rtomin;
    } else if (TimeDiff(current, s->resendts) >= 0) {
      needsend = true;
      ++s->xmit;
      ++xmit_;
      if (nodelay_ == 0) {
        s->rto += std::max(s->rto, static_cast<std::uint32_t>(rx_rto_));
      } else {
        std::uint32_t step = nodelay_ < 2 ? s->rto : static_cast<std::uint32_t>(rx_rto_);
        s->rto += step / 2;
      }
      // Capped so a resend time always stays within the wrap-safe range.
      if (s->rto > kRtoMax) s->rto = kRtoMax;
      s->resendts = current + s->rto;
      lost = true;
    } else if (s->fastack >= resent) {
      if (s->xmit <= fastlimit_ || fastlimit_ == 0) {
        needsend = true;
        ++s->xmit;
        s->fastack = 0;
        s->resendts = current + s->rto;
        change = true;
      }
    }

    if (needsend) {
      s->ts = current;
      SegmentHeader h;
      h.conv = conv_;
      h.cmd = kCmdPush;
      h.frg = static_cast<std::uint8_t>(s->frg);
      h.wnd = seg.wnd;
      h.ts = current;
      h.sn = s->sn;
      h.una = rcv_nxt_;
      h.len = s->len;
      if (std::uint8_t* p = Reserve(kOverhead + s->len)) {
        EncodeHeader(h, p);
        if (s->len) std::memcpy(p + kOverhead, s->data(), s->len);
      }
      if (s->xmit >= dead_link_) state_ = -1;
    }
  }
  EmitDatagram();

  if (change) {  // fast retransmit: halve towards what is in flight
    std::uint32_t inflight = snd_nxt_ - snd_una_;
    ssthresh_ = std::max(inflight / 2, kThreshMin);
    cwnd_ = ssthresh_ + resent;
    incr_ = cwnd_ * mss_;
  }
  if (lost) {  // timeout: back to slow start
    ssthresh_ = std::max(cwnd / 2, kThreshMin);
    cwnd_ = 1;
    incr_ = mss_;
  }
  if (cwnd_ < 1) {
    cwnd_ = 1;
    incr_ = mss_;
  }
}

void Kcp::Flush() {
  std::lock_guard lock(mutex_);
  FlushLocked();
}

// ---- clock ----

void Kcp::Update(std::uint32_t current) {
  if (flush_known_.load(std::memory_order_acquire)) {
    // Nothing due (and no clock jump to resynchronise): only the clock moves.
    const std::int32_t wait = TimeDiff(current, next_flush_.load(std::memory_order_acquire));
    if (wait < 0 && wait > -kTimeResync) {
      current_.store(current, std::memory_order_relaxed);
      return;
    }
  }
  std::lock_guard lock(mutex_);
  UpdateLocked(current);
  next_flush_.store(ts_flush_, std::memory_order_release);
  flush_known_.store(true, std::memory_order_release);
}

void Kcp::UpdateLocked(std::uint32_t current) {
  current_ = current;
  if (!updated_) {
    updated_ = true;
    ts_flush_ = current;
  }
  std::int32_t slap = TimeDiff(current, ts_flush_);
  if (slap >= kTimeResync || slap < -kTimeResync) {
    ts_flush_ = current;
    slap = 0;
  }
  if (slap >= 0) {
    ts_flush_ += interval_;
    if (TimeDiff(current, ts_flush_) >= 0) ts_flush_ = current + interval_;
    FlushLocked();
  }
}

std::uint32_t Kcp::Check(std::uint32_t current) const {
  std::lock_guard lock(mutex_);
  if (!updated_) return current;
  std::uint32_t ts_flush = ts_flush_;
  std::int32_t gap = TimeDiff(current, ts_flush);
  if (gap >= kTimeResync || gap < -kTimeResync) ts_flush = current;
  if (TimeDiff(current, ts_flush) >= 0) return current;

  std::int32_t tm_flush = TimeDiff(ts_flush, current);
  std::int32_t tm_packet = 0x7fffffff;
  for (const Segment* s = snd_buf_.head; s; s = s->next) {
    std::int32_t diff = TimeDiff(s->resendts, current);
    if (diff <= 0) return current;
    tm_packet = std::min(tm_packet, diff);
  }
  std::uint32_t minimal = static_cast<std::uint32_t>(std::min(tm_packet, tm_flush));
  if (minimal >= interval_) minimal = interval_;
  return current + minimal;
}

// ---- settings ----

int Kcp::SetMtu(int mtu) {
  if (mtu < static_cast<int>(kMtuMin) || mtu < static_cast<int>(kOverhead)) return -1;
  std::lock_guard lock(mutex_);
  mtu_ = static_cast<std::uint32_t>(mtu);
  mss_ = mtu_ - static_cast<std::uint32_t>(kOverhead);
  return 0;
}

void Kcp::SetInterval(int interval) {
  std::lock_guard lock(mutex_);
  interval_ = static_cast<std::uint32_t>(std::clamp(interval, 10, 5000));
}

void Kcp::NoDelay(int nodelay, int interval, int resend, int nc) {
  std::lock_guard lock(mutex_);
  if (nodelay >= 0) {
    nodelay_ = static_cast<std::uint32_t>(nodelay);
    rx_minrto_ = nodelay ? kRtoNoDelayMin : kRtoMin;
  }
  if (interval >= 0) interval_ = static_cast<std::uint32_t>(std::clamp(interval, 10, 5000));
  if (resend >= 0) fastresend_ = static_cast<std::uint32_t>(resend);
  if (nc >= 0) nocwnd_ = nc != 0;
}

void Kcp::SetWindowSize(int sndwnd, int rcvwnd) {
  std::lock_guard lock(mutex_);
  if (sndwnd > 0) snd_wnd_ = std::min(static_cast<std::uint32_t>(sndwnd), kMaxWindow);
  if (rcvwnd > 0) {
    rcv_wnd_ = std::clamp(static_cast<std::uint32_t>(rcvwnd), kWndRcvDefault, kMaxWindow);
    acks_.reserve(AckLimitLocked());
  }
}

void Kcp::SetMinRto(int minrto) {
  std::lock_guard lock(mutex_);
  rx_minrto_ = std::max(minrto, 1);
}

void Kcp::SetDeadLink(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  dead_link_ = std::max<std::uint32_t>(count, 1);
}

void Kcp::SetStreamMode(bool stream) {
  std::lock_guard lock(mutex_);
  stream_ = stream;
}

// ---- queries ----

int Kcp::WaitSnd() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(snd_buf_.size + snd_queue_.size);
}

std::int64_t Kcp::WaitSndBytes() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::int64_t>(snd_bytes_) +
         static_cast<std::int64_t>(snd_buf_.size + snd_queue_.size) * static_cast<std::int64_t>(kSegmentOverheadBytes);
}

std::int32_t Kcp::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

KcpStats Kcp::Stats() const {
  std::lock_guard lock(mutex_);
  KcpStats s;
  s.snd_una = snd_una_;
  s.snd_nxt = snd_nxt_;
  s.rcv_nxt = rcv_nxt_;
  s.srtt = rx_srtt_;
  s.rttval = rx_rttval_;
  s.rto = rx_rto_;
  s.minrto = rx_minrto_;
  s.cwnd = cwnd_;
  s.ssthresh = ssthresh_;
  s.rmt_wnd = rmt_wnd_;
  s.snd_wnd = snd_wnd_;
  s.rcv_wnd = rcv_wnd_;
  s.interval = interval_;
  s.mtu = mtu_;
  s.mss = mss_;
  s.snd_queue = snd_queue_.size;
  s.snd_buf = snd_buf_.size;
  s.rcv_buf = rcv_buf_.size;
  s.rcv_queue = rcv_queue_.size;
  s.acks = acks_.size();
  s.segments = segments_;
  s.xmit = xmit_;
  s.state = state_;
  return s;
}

std::uint32_t Kcp::ReadConv(std::span<const std::uint8_t> datagram) {
  return datagram.size() < 4 ? 0 : GetU32(datagram.data());
}

}  // namespace kcp

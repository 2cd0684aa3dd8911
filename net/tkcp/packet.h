#pragma once
// Packet: a rented byte block and the count of its valid bytes, as it travels
// through the queues and tasks of the reliable-UDP client. The block is held
// by a plain pointer so that a packet can be copied through a Task; whoever
// takes a packet out of a task or queue owns it and adopts it (Adopt), which
// disposes the block once the adopter drops it.

#include <cstdint>
#include <utility>

#include "platform/kcp/buffer_owner.h"

namespace TKCP {

struct Packet {
  kcp::IMemoryOwner* owner = nullptr;
  std::int32_t length = 0;

  static Packet From(kcp::BufferOwner buffer, std::int32_t length) { return Packet{buffer.Release(), length}; }
  // Takes the duty to dispose the block.
  kcp::BufferOwner Adopt() { return kcp::BufferOwner(std::exchange(owner, nullptr)); }
};

// A packet left in a disposed queue gives its block back.
inline void ReleaseQueuedItem(Packet& packet) {
  if (kcp::IMemoryOwner* o = std::exchange(packet.owner, nullptr)) o->Dispose();
}

}  // namespace TKCP

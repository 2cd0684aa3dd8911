#pragma once
// The owner's side of a protocol object: where its buffers come from and where
// its datagrams go.

#include "platform/kcp/buffer_owner.h"

namespace kcp {

class IKcpCallback {
 public:
  // Lends a block of at least `length` bytes. An empty owner (or a smaller
  // block) means no memory: the datagram or message that needed it is not
  // produced now (retransmission or a later receive makes up for it).
  virtual BufferOwner RentBuffer(int length) = 0;

  // Takes one finished datagram: its `avalidLength` bytes start at the
  // beginning of `buffer`. Ownership of the block moves to the callee, which
  // disposes it once the datagram has been sent (or dropped).
  virtual void Output(BufferOwner buffer, int avalidLength) = 0;

  // Both are called with the protocol object's lock held, from whichever thread
  // called into it; they must not call back into the same protocol object and
  // should not throw.

 protected:
  ~IKcpCallback() = default;
};

}  // namespace kcp

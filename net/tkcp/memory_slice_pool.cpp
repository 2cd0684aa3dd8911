/*
 * Lends out part of a received block as a buffer of its own, reusing the small wrapper objects.
 * Slice() takes a parked slicer or makes one, and Wrap() moves the block into it. Dispose() lets
 * the block go and parks the slicer again.
 */
#include "net/tkcp/memory_slice_pool.h"

#include "platform/engine/base/errors.h"

namespace TKCP {

void MemoryOwnerSlicer::Wrap(kcp::BufferOwner base, int start, int length) {
  if (_base) throw engine::InvalidOperationError("MemoryOwnerSlicer has not been return to pool??");
  auto whole = base.Memory();
  // Checked before the members change, so a bad range leaves the slicer empty and fit to be parked
  // again.
  if (start < 0 || length < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > whole.size())
    throw engine::ArgumentOutOfRangeError("length");
  _memory = whole.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  _base = std::move(base);
}

std::span<std::uint8_t> MemoryOwnerSlicer::Memory() {
  if (!_base) throw ObjectDisposedError("MemoryOwnerSlicer");
  return _memory;
}

void MemoryOwnerSlicer::Dispose() {
  if (!_base) throw ObjectDisposedError("MemoryOwnerSlicer");
  _base.Reset();
  _memory = {};
  // Must come last: once parked, the slicer can be taken and wrapped by another thread.
  _pool->Return(this);
}

MemorySlicePool::~MemorySlicePool() {
  // _all owns the slicers, including those handed out, so slices must be dropped before their pool
  // is destroyed.
  for (MemoryOwnerSlicer* s : _all) delete s;
}

MemorySlicePool& MemorySlicePool::Share() {
  static MemorySlicePool* pool = new MemorySlicePool();  // outlives every thread that disposes slices
  return *pool;
}

kcp::BufferOwner MemorySlicePool::Slice(kcp::BufferOwner raw, int start, int length) {
  MemoryOwnerSlicer* slicer = nullptr;
  {
    std::lock_guard lock(_lock);
    if (!_stack.empty()) {
      slicer = _stack.back();
      _stack.pop_back();
    } else {
      slicer = new MemoryOwnerSlicer(this);
      _all.push_back(slicer);
    }
  }
  try {
    slicer->Wrap(std::move(raw), start, length);
  } catch (...) {
    Return(slicer);
    throw;
  }
  return kcp::BufferOwner(slicer);
}

void MemorySlicePool::Return(MemoryOwnerSlicer* item) {
  std::lock_guard lock(_lock);
  _stack.push_back(item);
}

std::size_t MemorySlicePool::Made() const {
  std::lock_guard lock(_lock);
  return _all.size();
}

}  // namespace TKCP

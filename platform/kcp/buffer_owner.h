#pragma once
// Rented memory passed between a protocol object and its owner.
//
// IMemoryOwner is a block of bytes that someone else lent out; Dispose() gives
// it back, after which the object is not touched again. BufferOwner is the
// move-only handle that holds one such block and disposes it when dropped, so
// handing a BufferOwner over hands over the duty to return the block.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace kcp {

class IMemoryOwner {
 public:
  // The lent bytes; stable for as long as the block is held.
  virtual std::span<std::uint8_t> Memory() = 0;
  // Gives the block back to whoever lent it.
  virtual void Dispose() = 0;

 protected:
  ~IMemoryOwner() = default;
};

class BufferOwner {
 public:
  BufferOwner() = default;
  explicit BufferOwner(IMemoryOwner* owner) noexcept : owner_(owner) {
    if (owner_) {
      auto memory = owner_->Memory();
      data_ = memory.data();
      size_ = memory.size();
    }
  }
  BufferOwner(BufferOwner&& other) noexcept
      : owner_(std::exchange(other.owner_, nullptr)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  BufferOwner& operator=(BufferOwner&& other) noexcept {
    if (this != &other) {
      Reset();
      owner_ = std::exchange(other.owner_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  BufferOwner(const BufferOwner&) = delete;
  BufferOwner& operator=(const BufferOwner&) = delete;
  ~BufferOwner() { Reset(); }

  explicit operator bool() const noexcept { return owner_ != nullptr; }
  std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::span<std::uint8_t> Memory() const noexcept { return {data_, size_}; }

  // Gives up the block without disposing it; the caller now owns it.
  IMemoryOwner* Release() noexcept {
    data_ = nullptr;
    size_ = 0;
    return std::exchange(owner_, nullptr);
  }
  // Disposes the held block, if any.
  void Reset() noexcept {
    if (IMemoryOwner* owner = Release()) owner->Dispose();
  }

 private:
  IMemoryOwner* owner_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kcp

#pragma once
// The builder behind light-task async methods: builders are pooled class-wide
// and each rent takes a fresh 16-bit token from the builders' own allocator,
// so a LitTask handed out by a builder goes stale once the builder is reused.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/async/lit_task.h"
#include "core/async/token_allocator.h"

namespace VK::Async::CompilerServices {

class AsyncLitTaskMethodBuilder {
 public:
  // An idle builder (a new one when the pool is empty) with a fresh token.
  static AsyncLitTaskMethodBuilder* Create();
  // Back to the pool; its token becomes 0. An idle builder: InvalidOperationError.
  static void Return(AsyncLitTaskMethodBuilder* builder);
  // Idle builders in the pool.
  static int PoolCount();

  int16_t Token() const { return _token; }
  // The task value of this builder's current cycle.
  LitTask Task(ILitTaskValueSource* source) const { return LitTask(source, _token); }

 private:
  AsyncLitTaskMethodBuilder() = default;
  int16_t _token = 0;

  static std::vector<std::unique_ptr<AsyncLitTaskMethodBuilder>>& Pool();
  static TokenAllocator& Tokens();
};

}  // namespace VK::Async::CompilerServices

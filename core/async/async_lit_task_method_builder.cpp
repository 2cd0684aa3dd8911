#include "core/async/async_lit_task_method_builder.h"

#include "platform/engine/base/errors.h"

namespace VK::Async::CompilerServices {

std::vector<std::unique_ptr<AsyncLitTaskMethodBuilder>>& AsyncLitTaskMethodBuilder::Pool() {
  static std::vector<std::unique_ptr<AsyncLitTaskMethodBuilder>> pool;
  return pool;
}

TokenAllocator& AsyncLitTaskMethodBuilder::Tokens() {
  static TokenAllocator tokens;
  return tokens;
}

AsyncLitTaskMethodBuilder* AsyncLitTaskMethodBuilder::Create() {
  auto& pool = Pool();
  AsyncLitTaskMethodBuilder* builder;
  if (pool.empty()) {
    builder = new AsyncLitTaskMethodBuilder();
  } else {
    builder = pool.back().release();
    pool.pop_back();
  }
  builder->_token = Tokens().Next();
  return builder;
}

void AsyncLitTaskMethodBuilder::Return(AsyncLitTaskMethodBuilder* builder) {
  if (!builder) return;
  // Token 0 marks an idle builder: a second return would let the pool own it twice.
  if (builder->_token == 0) throw engine::InvalidOperationError("The builder has already been returned to the pool.");
  builder->_token = 0;
  Pool().emplace_back(builder);
}

int AsyncLitTaskMethodBuilder::PoolCount() { return static_cast<int>(Pool().size()); }

}  // namespace VK::Async::CompilerServices

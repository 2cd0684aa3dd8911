#pragma once
// Error types of the asynchronous building blocks that the engine's shared
// error set does not have.

#include <exception>
#include <string>

#include "platform/engine/base/errors.h"

namespace VK::Async {

// Wraps the fault of a faulted signal or task.
class AggregateError : public engine::Exception {
 public:
  static constexpr const char* kDefaultMessage = "One or more errors occurred.";
  explicit AggregateError(std::exception_ptr inner) : engine::Exception(kDefaultMessage, std::move(inner)) {}
  AggregateError(const std::string& message, std::exception_ptr inner) : engine::Exception(message, std::move(inner)) {}
  const char* TypeName() const override { return "System.AggregateException"; }
};

// A field read before its owner was set up.
ENGINE_DECLARE_ERROR(FieldAccessError, engine::Exception, "System.FieldAccessException",
                     "Attempted to access a field that is not accessible by the caller.");

// A task that ended canceled; an operation-canceled error, as awaiting code expects.
ENGINE_DECLARE_ERROR(TaskCanceledError, engine::OperationCanceledError, "System.Threading.Tasks.TaskCanceledException",
                     "A task was canceled.");

}  // namespace VK::Async

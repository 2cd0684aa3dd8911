#pragma once
// The error of pool misuse: an empty request or a double release.

#include <cstdint>

#include "platform/engine/base/errors.h"

namespace VK::CommonUtils {

enum class PoolExceptionType : int32_t { Others = 0, NoEnoughItems = 1, DuplicateRelease = 2 };

class PoolException : public engine::Exception {
 public:
  static constexpr const char* kDefaultMessage = "Exception of type 'VK.CommonUtils.PoolException' was thrown.";
  explicit PoolException(PoolExceptionType type) : engine::Exception(kDefaultMessage), _type(type) {}
  PoolExceptionType type() const { return _type; }
  const char* TypeName() const override { return "VK.CommonUtils.PoolException"; }

 private:
  PoolExceptionType _type;
};

}  // namespace VK::CommonUtils

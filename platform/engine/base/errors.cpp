#include "platform/engine/base/errors.h"

#include <future>
#include <ios>
#include <new>
#include <system_error>
#include <typeinfo>

#include "platform/engine/objects/object.h"

namespace engine {

Exception::Exception() : std::runtime_error("Exception of type 'System.Exception' was thrown.") {}
Exception::Exception(const std::string& message) : std::runtime_error(message) {}
Exception::Exception(const std::string& message, std::exception_ptr inner)
    : std::runtime_error(message), inner_(std::move(inner)) {}

std::string Exception::ToString() const { return std::string(TypeName()) + ": " + what(); }

ArgumentError::ArgumentError() : Exception(kDefaultMessage) {}
ArgumentError::ArgumentError(const std::string& message) : Exception(message) {}
ArgumentError::ArgumentError(const std::string& message, std::string param_name)
    : Exception(WithParam(message, param_name)), param_name_(std::move(param_name)) {}
ArgumentError::ArgumentError(const std::string& message, std::exception_ptr inner) : Exception(message, inner) {}

std::string ArgumentError::WithParam(const std::string& message, const std::string& param) {
  if (param.empty()) return message;
  return message + "\nParameter name: " + param;
}

ArgumentNullError::ArgumentNullError() : ArgumentError(kDefaultMessage) {}
ArgumentNullError::ArgumentNullError(const std::string& param_name) : ArgumentError(kDefaultMessage, param_name) {}
ArgumentNullError::ArgumentNullError(const std::string& param_name, const std::string& message)
    : ArgumentError(message, param_name) {}

ArgumentOutOfRangeError::ArgumentOutOfRangeError() : ArgumentError(kDefaultMessage) {}
ArgumentOutOfRangeError::ArgumentOutOfRangeError(const std::string& param_name)
    : ArgumentError(kDefaultMessage, param_name) {}
ArgumentOutOfRangeError::ArgumentOutOfRangeError(const std::string& param_name, const std::string& message)
    : ArgumentError(message, param_name) {}

std::string ErrorTypeName(const std::exception& e) {
  if (auto* x = dynamic_cast<const Exception*>(&e)) return x->TypeName();
  if (dynamic_cast<const MissingReferenceError*>(&e)) return "TarnEngine.MissingReferenceException";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "System.OutOfMemoryException";
  if (dynamic_cast<const std::bad_cast*>(&e)) return "System.InvalidCastException";
  if (dynamic_cast<const std::out_of_range*>(&e)) return "System.ArgumentOutOfRangeException";
  if (dynamic_cast<const std::invalid_argument*>(&e)) return "System.ArgumentException";
  if (dynamic_cast<const std::ios_base::failure*>(&e)) return "System.IO.IOException";
  if (dynamic_cast<const std::future_error*>(&e)) return "System.InvalidOperationException";
  return "System.Exception";
}

std::string DescribeError(const std::exception& e) {
  if (auto* x = dynamic_cast<const Exception*>(&e)) return x->ToString();
  return ErrorTypeName(e) + ": " + e.what();
}

std::string DescribeError(const std::exception_ptr& e) {
  if (!e) return "";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return DescribeError(x);
  } catch (...) {
    return "System.Exception: Exception of type 'System.Exception' was thrown.";
  }
}

}  // namespace engine

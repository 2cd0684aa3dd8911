#pragma once
// The error classes of the system and the engine. Each carries the name of the
// error type it stands for (TypeName(), e.g. "System.InvalidOperationException")
// and, when built without a message, that type's fixed default message.

#include <exception>
#include <stdexcept>
#include <string>

namespace engine {

class Exception : public std::runtime_error {
 public:
  Exception();  // "Exception of type 'System.Exception' was thrown."
  explicit Exception(const std::string& message);
  Exception(const std::string& message, std::exception_ptr inner);

  // The full name of the error type, e.g. "System.Exception".
  virtual const char* TypeName() const { return "System.Exception"; }
  // The message without the type name.
  std::string Message() const { return what(); }
  // The error that caused this one, or null.
  const std::exception_ptr& InnerException() const { return inner_; }
  // "<type name>: <message>", as an error describes itself in a log line.
  std::string ToString() const;

 private:
  std::exception_ptr inner_;
};

// Declares an error class with its type name and its default message.
#define ENGINE_DECLARE_ERROR(Name, Base, Type, DefaultMessage)                        \
  class Name : public Base {                                                        \
   public:                                                                          \
    Name() : Base(std::string(DefaultMessage)) {}                                   \
    explicit Name(const std::string& message) : Base(message) {}                    \
    Name(const std::string& message, std::exception_ptr inner) : Base(message, inner) {} \
    const char* TypeName() const override { return Type; }                          \
    static constexpr const char* kDefaultMessage = DefaultMessage;                  \
  }

// Argument errors may carry the offending parameter's name.
class ArgumentError : public Exception {
 public:
  ArgumentError();  // "Value does not fall within the expected range."
  explicit ArgumentError(const std::string& message);
  ArgumentError(const std::string& message, std::string param_name);
  ArgumentError(const std::string& message, std::exception_ptr inner);
  const char* TypeName() const override { return "System.ArgumentException"; }
  const std::string& ParamName() const { return param_name_; }
  static constexpr const char* kDefaultMessage = "Value does not fall within the expected range.";

 protected:
  // Builds "<message>\nParameter name: <param>" when a name is given.
  static std::string WithParam(const std::string& message, const std::string& param);

 private:
  std::string param_name_;
};

class ArgumentNullError : public ArgumentError {
 public:
  ArgumentNullError();  // "Value cannot be null."
  // Only the parameter's name: "Value cannot be null.\nParameter name: <param>".
  explicit ArgumentNullError(const std::string& param_name);
  ArgumentNullError(const std::string& param_name, const std::string& message);
  const char* TypeName() const override { return "System.ArgumentNullException"; }
  static constexpr const char* kDefaultMessage = "Value cannot be null.";
};

class ArgumentOutOfRangeError : public ArgumentError {
 public:
  ArgumentOutOfRangeError();  // "Specified argument was out of the range of valid values."
  // Only the parameter's name, like ArgumentNullError.
  explicit ArgumentOutOfRangeError(const std::string& param_name);
  ArgumentOutOfRangeError(const std::string& param_name, const std::string& message);
  const char* TypeName() const override { return "System.ArgumentOutOfRangeException"; }
  static constexpr const char* kDefaultMessage = "Specified argument was out of the range of valid values.";
};

ENGINE_DECLARE_ERROR(InvalidOperationError, Exception, "System.InvalidOperationException",
                     "Operation is not valid due to the current state of the object.");
ENGINE_DECLARE_ERROR(NullReferenceError, Exception, "System.NullReferenceException",
                     "Object reference not set to an instance of an object.");
ENGINE_DECLARE_ERROR(InvalidCastError, Exception, "System.InvalidCastException", "Specified cast is not valid.");
ENGINE_DECLARE_ERROR(OperationCanceledError, Exception, "System.OperationCanceledException",
                     "The operation was canceled.");
ENGINE_DECLARE_ERROR(TimeoutError, Exception, "System.TimeoutException", "The operation has timed out.");
ENGINE_DECLARE_ERROR(NotSupportedError, Exception, "System.NotSupportedException", "Specified method is not supported.");
ENGINE_DECLARE_ERROR(NotImplementedError, Exception, "System.NotImplementedException",
                     "The method or operation is not implemented.");
ENGINE_DECLARE_ERROR(FormatError, Exception, "System.FormatException", "Input string was not in a correct format.");
ENGINE_DECLARE_ERROR(KeyNotFoundError, Exception, "System.Collections.Generic.KeyNotFoundException",
                     "The given key was not present in the dictionary.");
ENGINE_DECLARE_ERROR(IOError, Exception, "System.IO.IOException", "I/O error occurred.");
ENGINE_DECLARE_ERROR(IndexOutOfRangeError, Exception, "System.IndexOutOfRangeException",
                     "Index was outside the bounds of the array.");
ENGINE_DECLARE_ERROR(MissingMethodError, Exception, "System.MissingMethodException",
                     "Attempted to access a missing method.");

// The type name of any caught error: TypeName() for engine::Exception, the
// closest .NET name for the standard library's own errors.
std::string ErrorTypeName(const std::exception& e);
// "<type name>: <message>" for any error (engine::Exception::ToString for ours).
std::string DescribeError(const std::exception& e);
// Same for an exception pointer; "" for null and a generic text for non-std errors.
std::string DescribeError(const std::exception_ptr& e);

}  // namespace engine

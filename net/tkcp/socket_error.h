#pragma once
// Errors of the transports: a socket failure with the platform's socket
// numbering (10053 aborted, 10056 already connected, 10057 not connected, and
// the mapped errno values below), and the use of an object after disposal.

#include <exception>
#include <string>

#include "platform/engine/base/errors.h"

namespace TKCP {

enum SocketErrorCode : int {
  ConnectionAborted = 10053,
  ConnectionReset = 10054,
  IsConnected = 10056,
  NotConnected = 10057,
  TimedOut = 10060,
  ConnectionRefused = 10061,
  HostUnreachable = 10065,
  MessageSize = 10040,
  SocketErrorUnknown = -1,
};

class SocketError : public engine::Exception {
 public:
  explicit SocketError(int code);
  SocketError(int code, const std::string& message) : engine::Exception(message), code_(code) {}
  const char* TypeName() const override { return "System.Net.Sockets.SocketException"; }
  int ErrorCode() const { return code_; }
  // The platform's text for a code.
  static std::string DefaultText(int code);
  // The numbering above for an errno value.
  static int FromErrno(int err);

 private:
  int code_;
};

// True when `error` holds a SocketError with that code.
bool IsSocketError(const std::exception_ptr& error, int code);

class ObjectDisposedError : public engine::InvalidOperationError {
 public:
  explicit ObjectDisposedError(const std::string& object_name)
      : engine::InvalidOperationError("Cannot access a disposed object.\nObject name: '" + object_name + "'."),
        object_name_(object_name) {}
  const char* TypeName() const override { return "System.ObjectDisposedException"; }
  const std::string& ObjectName() const { return object_name_; }

 private:
  std::string object_name_;
};

}  // namespace TKCP

/*
 * Turns failures of the transports into socket errors with one numbering, whatever errno the
 * system reported. FromErrno() maps the errno value to a code, and the constructor picks the
 * message for it. IsSocketError() later tests a stored exception for such a code.
 */
#include "net/tkcp/socket_error.h"

#include <cerrno>

namespace TKCP {

SocketError::SocketError(int code) : engine::Exception(DefaultText(code)), code_(code) {}

std::string SocketError::DefaultText(int code) {
  switch (code) {
    case ConnectionAborted: return "An established connection was aborted by the software in your host machine.";
    case ConnectionReset: return "An existing connection was forcibly closed by the remote host.";
    case IsConnected: return "A connect request was made on an already connected socket.";
    case NotConnected: return "A request to send or receive data was disallowed because the socket is not connected.";
    case TimedOut: return "A connection attempt failed because the connected party did not properly respond after a period of time.";
    case ConnectionRefused: return "No connection could be made because the target machine actively refused it.";
    case HostUnreachable: return "A socket operation was attempted to an unreachable host.";
    case MessageSize: return "A message sent on a datagram socket was larger than the internal message buffer.";
    default: return "An unknown socket error occurred.";
  }
}

int SocketError::FromErrno(int err) {
  // The mapping loses detail: EPIPE and ECONNABORTED both become 10053, so the original errno
  // cannot be recovered from the code. Unlisted values become -1, for which DefaultText() gives
  // its general message.
  switch (err) {
    case ECONNABORTED: case EPIPE: return ConnectionAborted;
    case ECONNRESET: return ConnectionReset;
    case EISCONN: return IsConnected;
    case ENOTCONN: return NotConnected;
    case ETIMEDOUT: return TimedOut;
    case ECONNREFUSED: return ConnectionRefused;
    case EHOSTUNREACH: case ENETUNREACH: return HostUnreachable;
    case EMSGSIZE: return MessageSize;
    default: return SocketErrorUnknown;
  }
}

bool IsSocketError(const std::exception_ptr& error, int code) {
  // Rethrowing a null exception_ptr is undefined, so null is answered first.
  if (!error) return false;
  try {
    // The type inside an exception_ptr can be examined only by rethrowing it. Catching by
    // reference also matches classes derived from SocketError, and other exceptions count as no
    // match.
    std::rethrow_exception(error);
  } catch (const SocketError& e) {
    return e.ErrorCode() == code;
  } catch (...) {
    return false;
  }
}

}  // namespace TKCP

#pragma once
// A category logger whose Debug, Info and Warn calls exist only in builds made
// with the switches LOG4TARN_DEBUG, LOG4TARN_INFO and LOG4TARN_WARN (defined
// for the whole build). The member calls of a switched-off level do nothing and
// the optimiser drops them; to keep the message from being built at all, use
// the macros, which do not evaluate their argument when the switch is off:
//
//   LOG4TARN_DEBUG_LOG(s_logger, Format("sent {0} bytes", n));
//
// Error and Fatal are present in every build.

#include <utility>

#include "logging/log4tarn/ulogger.h"

namespace VK::Log4Tarn {

class ConditionalLogger {
 public:
#ifdef LOG4TARN_DEBUG
  static constexpr bool isDebugDefined = true;
#else
  static constexpr bool isDebugDefined = false;
#endif
#ifdef LOG4TARN_INFO
  static constexpr bool isInfoDefined = true;
#else
  static constexpr bool isInfoDefined = false;
#endif
#ifdef LOG4TARN_WARN
  static constexpr bool isWarnDefined = true;
#else
  static constexpr bool isWarnDefined = false;
#endif
  // This program never runs inside the engine's editor.
  static constexpr bool isEditorDefined = false;

  explicit ConditionalLogger(ULogger* logger) : _logger(logger) {}

  template <class M>
  void Debug(M&& message) {
    if constexpr (isDebugDefined) _logger->Debug(std::forward<M>(message));
  }
  template <class M>
  void Info(M&& message) {
    if constexpr (isInfoDefined) _logger->Info(std::forward<M>(message));
  }
  template <class M>
  void Warn(M&& message) {
    if constexpr (isWarnDefined) _logger->Warn(std::forward<M>(message));
  }
  template <class M>
  void Error(M&& message) { _logger->Error(std::forward<M>(message)); }
  template <class M>
  void Fatal(M&& message) { _logger->Fatal(std::forward<M>(message)); }

  template <class M>
  void EditorDebug(M&& message) {
    if constexpr (isEditorDefined) _logger->Debug(std::forward<M>(message));
  }
  template <class M>
  void EditorInfo(M&& message) {
    if constexpr (isEditorDefined) _logger->Info(std::forward<M>(message));
  }
  template <class M>
  void EditorWarn(M&& message) {
    if constexpr (isEditorDefined) _logger->Warn(std::forward<M>(message));
  }
  template <class M>
  void EditorError(M&& message) {
    if constexpr (isEditorDefined) _logger->Error(std::forward<M>(message));
  }
  template <class M>
  void EditorFatal(M&& message) {
    if constexpr (isEditorDefined) _logger->Fatal(std::forward<M>(message));
  }

  ULogger* innerLogger() const { return _logger; }

 private:
  ULogger* _logger;
};

}  // namespace VK::Log4Tarn

// Calls that vanish, argument and all, when their switch is off.
#define LOG4TARN_DEBUG_LOG(clogger, message)                                   \
  do {                                                                         \
    if constexpr (::VK::Log4Tarn::ConditionalLogger::isDebugDefined) {         \
      (clogger).Debug(message);                                                \
    }                                                                          \
  } while (0)
#define LOG4TARN_INFO_LOG(clogger, message)                                    \
  do {                                                                         \
    if constexpr (::VK::Log4Tarn::ConditionalLogger::isInfoDefined) {          \
      (clogger).Info(message);                                                 \
    }                                                                          \
  } while (0)
#define LOG4TARN_WARN_LOG(clogger, message)                                    \
  do {                                                                         \
    if constexpr (::VK::Log4Tarn::ConditionalLogger::isWarnDefined) {          \
      (clogger).Warn(message);                                                 \
    }                                                                          \
  } while (0)

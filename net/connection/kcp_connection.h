#pragma once
// KcpConnection: IConnection over reliable UDP. Every write becomes one data
// message of TKcpClient; exact-count reads are served from the received data
// messages as one continuous stream, across message boundaries, so the frames
// of the game-server codec travel unchanged over either transport.
//
// KcpConnectionLogger routes the reliable-UDP module's errors to the category
// "NetEngine.KcpConnection"; the first KcpConnection made installs it as the
// module's default logger.

#include <memory>
#include <span>
#include <string>

#include "logging/log4tarn/conditional_logger.h"
#include "net/connection/i_connection.h"
#include "net/tkcp/logger.h"
#include "net/tkcp/tkcp_client.h"

namespace NetEngine {

class KcpConnection : public IConnection {
 public:
  class KcpConnectionLogger;

  KcpConnection() : KcpConnection(TKCP::TkcpOptions()) {}
  explicit KcpConnection(const TKCP::TkcpOptions& options);
  ~KcpConnection() override;

  VK::Async::Task<void> ConnectAsync(const std::string& host, int port) override;
  bool Connected() const override;
  VK::Async::Task<kcp::IMemoryOwner*> ReadAsync(int count) override;
  VK::Async::Task<void> SendAsync(const std::uint8_t* buffer, int offset, int count) override;
  VK::Async::Task<void> SendAsync(std::span<const std::uint8_t> block) override;
  VK::Async::Task<void> SendAsync(const TKCP::MemoryFiller& context) override;
  void Send(const std::uint8_t* buffer, int offset, int count) override;
  void Send(std::span<const std::uint8_t> block);
  VK::Async::Task<void> CloseAsync() override;
  std::int64_t PendingSendBytes() const override;
  void setFrameCounter(LiveFrames::Counter counter) override;

  TKCP::TKcpClient& client();

  // Installs KcpConnectionLogger as the module's default logger (once).
  static void InstallLogger();

  struct State;  // internal

 private:
  std::shared_ptr<State> _state;
};

class KcpConnection::KcpConnectionLogger : public TKCP::ILogger {
 public:
  KcpConnectionLogger();
  bool isLogEnable() const override;
  void LogFormat(std::string_view, std::span<const engine::Value>) override {}
  void Log(std::string_view) override {}
  void ErrorFormat(std::string_view format, std::span<const engine::Value> args) override;
  virtual void setIsLogEnable(bool value);
  virtual bool isWarnEnable() const;
  virtual void setIsWarnEnable(bool value);
  virtual bool isErrorEnable() const;
  virtual void setIsErrorEnable(bool value);
  virtual void WarnFormat(std::string_view, std::span<const engine::Value>) {}

  static VK::Log4Tarn::ConditionalLogger& logger();
};

}  // namespace NetEngine

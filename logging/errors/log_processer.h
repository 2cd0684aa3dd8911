#pragma once
// The worker behind the error collector (LogCollector::LogProcesser): keeps each
// distinct error text once per run, moves them into a batch and posts the batch
// from its own thread once a second until the server takes it.

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "logging/errors/collector_util.h"
#include "platform/engine/diagnostics/log_console.h"

namespace log_collector_detail {

// Device and game facts sent with every batch; a text that is not set is written as null.
struct MetaInfos {
  std::optional<std::string> gameMode;
  int64_t gameVersion = 0;
  std::optional<std::string> deviceModel;
  std::optional<std::string> os;
  std::optional<std::string> udid;
  std::optional<std::string> osVersion;
  std::optional<std::string> machineName;
  std::optional<std::string> deviceUserName;
};

class LogProcesser {
 public:
  struct RawLog {
    engine::LogType type = engine::LogType::Error;
    std::string condition;
    std::string stackTrace;
    bool operator==(const RawLog&) const = default;
  };

  LogProcesser() = default;
  ~LogProcesser();  // stops the worker (without touching the cache file when it never ran)
  LogProcesser(const LogProcesser&) = delete;
  LogProcesser& operator=(const LogProcesser&) = delete;

  bool running() const { return _running.load(); }
  void ConfigMeta(std::optional<MetaInfos> meta);

  // Loads the cached batch, then starts the worker posting to `url`. Refused with an error
  // message while running.
  void Start(const std::string& url);
  // Ends the worker at once (an upload in flight is aborted), tops the batch up from the received
  // queue (within the send limit) and writes it to the cache file. Does nothing when the worker is
  // not running, so a collector that never started leaves the previous run's cache in place.
  void Stop();

  // Keeps an error, assert or exception message; safe from any thread.
  void Receive(const std::string& condition, const std::string& stackTrace, engine::LogType type);

  static int64_t currentTimestamp();
  void LoadCachedLogs();
  void CacheSendingLogs();
  nlohmann::ordered_json MakeBatchLog(const std::vector<RawLog>& rawLogs) const;
  static nlohmann::ordered_json MakeLog(const RawLog& raw);

  // The limits (defaults 100, 10, 10).
  void maxLogCountPerSession(int32_t v) { _maxLogCountPerSession.store(v); }
  void maxReceiveQueueSize(int32_t v) { _maxReceiveQueueSize.store(v); }
  void maxSendQueueSize(int32_t v) { _maxSendQueueSize.store(v); }
  int32_t maxLogCountPerSession() const { return _maxLogCountPerSession.load(); }
  int32_t maxReceiveQueueSize() const { return _maxReceiveQueueSize.load(); }
  int32_t maxSendQueueSize() const { return _maxSendQueueSize.load(); }

  // The worker's rest between passes (1000 ms) and the upload time-out (8000 ms).
  void SetPassInterval(std::chrono::milliseconds interval) { _passIntervalMs.store(interval.count()); }
  void SetUploadTimeout(std::chrono::milliseconds timeout) { _uploadTimeoutMs.store(timeout.count()); }
  // Ends the current rest early.
  void Wake();
  // Completed worker passes since Start; WaitForPasses blocks until `count` or the time-out.
  uint64_t passCount() const;
  bool WaitForPasses(uint64_t count, std::chrono::milliseconds timeout) const;

  // Snapshots for inspection.
  int32_t sendLogCount() const { return _sendLogCount.load(); }
  std::vector<RawLog> ReceivedLogs() const;
  std::vector<RawLog> SendingLogs() const;

  static std::string SerializeLogs(const std::vector<RawLog>& logs);
  // The entries of a cache file's text; what does not parse is skipped (all of it when the
  // text is not a JSON array).
  static std::vector<RawLog> ParseLogs(std::string_view text);

 private:
  void OnThreadRun();
  // Moves received entries to the end of the batch while it holds fewer than the send limit.
  void FillSendingLogs();

  std::atomic<int32_t> _sendLogCount{0};
  int32_t _batchLogSize = 1;
  std::atomic<int32_t> _maxLogCountPerSession{100};
  std::atomic<int32_t> _maxReceiveQueueSize{10};
  std::atomic<int32_t> _maxSendQueueSize{10};
  std::unordered_set<int32_t> _duplicationLogHash;  // guarded by _receivedLock
  std::thread _thread;
  mutable std::mutex _receivedLock;
  std::vector<RawLog> _receivedLogs;
  mutable std::mutex _sendingLock;
  std::vector<RawLog> _sendingLogs;
  mutable std::mutex _metaLock;
  std::optional<MetaInfos> _meta;
  bool _initializeSend = true;
  std::atomic<bool> _running{false};
  std::string _url;

  UploadAbort _abort;
  std::atomic<int64_t> _passIntervalMs{1000};
  std::atomic<int64_t> _uploadTimeoutMs{8000};
  mutable std::mutex _passLock;
  mutable std::condition_variable _passSignal;
  uint64_t _passes = 0;     // guarded by _passLock
  bool _wakeup = false;     // guarded by _passLock
};

}  // namespace log_collector_detail

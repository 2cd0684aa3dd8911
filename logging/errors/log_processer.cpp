/*
 * Queues distinct error messages, uploads them from a worker thread and keeps the unsent batch
 * across runs. Receive appends to _receivedLogs from whichever thread logs; each worker pass moves
 * entries to _sendingLogs, posts a copy as JSON when a batch is due, and erases them only after
 * success. Start loads the cache file before the thread exists, and Stop joins the thread before
 * writing the file, so neither competes with a pass. Each list has its own mutex; another one,
 * with a condition variable, paces the passes.
 */
#include "logging/errors/log_processer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "logging/errors/collector_text.h"
#include "platform/engine/reflection/serialization.h"

namespace log_collector_detail {

namespace {

using Json = nlohmann::ordered_json;

Json TextOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Log texts may hold bytes that are not UTF-8; they are replaced rather than failing the batch.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// Destroying a std::thread that is still joinable ends the program, so the worker is stopped
// first.
LogProcesser::~LogProcesser() { Stop(); }

void LogProcesser::ConfigMeta(std::optional<MetaInfos> meta) {
  std::lock_guard<std::mutex> lock(_metaLock);
  _meta = std::move(meta);
}

void LogProcesser::Start(const std::string& url) {
  if (_running.load()) {
    engine::Debug::LogError("LogProcesser is Running. Can not duplicatio start. stop it first");
    return;
  }
  engine::Debug::Log("[LogCollector] Start");
  LoadCachedLogs();
  _url = url;
  _initializeSend = true;
  // Stop leaves the token cancelled; without the reset each post after a restart would fail.
  _abort.Reset();
  {
    std::lock_guard<std::mutex> lock(_passLock);
    _passes = 0;
    _wakeup = false;
  }
  // Set before the thread starts, or its loop could see false and end at once.
  _running.store(true);
  _thread = std::thread([this] { OnThreadRun(); });
}

void LogProcesser::Stop() {
  // Only the caller that flips the flag does the shutdown. The cancel ends a post in progress and
  // Wake ends the pause between passes, so the join need not wait out either time-out.
  if (!_running.exchange(false)) return;
  _abort.Cancel();
  Wake();
  if (_thread.joinable()) _thread.join();
  // Errors that arrived since the worker's last pass are kept too, within the batch's limit.
  FillSendingLogs();
  CacheSendingLogs();
}

void LogProcesser::Receive(const std::string& condition, const std::string& stackTrace, engine::LogType type) {
  if (type != engine::LogType::Error && type != engine::LogType::Assert && type != engine::LogType::Exception) return;
  // The comparison is strict: with a limit of 100, the 101st message sees a count of 100 and is
  // taken, the next sees 101 and is refused. This first test saves the hash and the lock.
  if (_sendLogCount.load() > _maxLogCountPerSession.load()) return;
  const int32_t h = TextHash(condition);
  std::lock_guard<std::mutex> lock(_receivedLock);
  // The count, the duplicate set and the queue change together, whichever threads log at once.
  if (_sendLogCount.load() > _maxLogCountPerSession.load()) return;
  // Only the condition is hashed, so the same text with another stack trace is a duplicate.
  if (!_duplicationLogHash.insert(h).second) return;
  _sendLogCount.fetch_add(1);
  _receivedLogs.push_back(RawLog{type, condition, stackTrace});
  const size_t keep = static_cast<size_t>(std::max(0, _maxReceiveQueueSize.load()));
  // The oldest entries go first. Their hashes and their share of the count stay, so a dropped text
  // is not taken again.
  if (_receivedLogs.size() > keep) {
    _receivedLogs.erase(_receivedLogs.begin(), _receivedLogs.end() - static_cast<std::ptrdiff_t>(keep));
  }
}

void LogProcesser::FillSendingLogs() {
  // Both locks are held so that no entry is seen missing from both lists; code that needs both
  // must take them in this order to avoid deadlock.
  std::lock_guard<std::mutex> received(_receivedLock);
  std::lock_guard<std::mutex> sending(_sendingLock);
  // With a limit of 10, 8 entries sending and 5 received, 2 move and 3 wait.
  const size_t limit = static_cast<size_t>(std::max(0, _maxSendQueueSize.load()));
  size_t moved = 0;
  while (_sendingLogs.size() + moved < limit && moved < _receivedLogs.size()) ++moved;
  _sendingLogs.insert(_sendingLogs.end(), std::make_move_iterator(_receivedLogs.begin()),
                      std::make_move_iterator(_receivedLogs.begin() + static_cast<std::ptrdiff_t>(moved)));
  _receivedLogs.erase(_receivedLogs.begin(), _receivedLogs.begin() + static_cast<std::ptrdiff_t>(moved));
}

void LogProcesser::OnThreadRun() {
  while (_running.load()) {
    FillSendingLogs();
    std::vector<RawLog> batch = SendingLogs();
    bool send;
    // The first pass sends whatever the cache and early errors gave; later passes wait for a batch
    // of _batchLogSize, also when that first post failed.
    if (_initializeSend) {
      _initializeSend = false;
      send = !batch.empty();
    } else {
      send = static_cast<int32_t>(batch.size()) >= _batchLogSize && !batch.empty();
    }
    if (send) {
      const std::string body = Dump(MakeBatchLog(batch));
      const auto result =
          Util::PostHttpSync(_url, body, std::chrono::milliseconds(_uploadTimeoutMs.load()), &_abort);
      if (result) {
        // Only the worker adds to the batch while it runs, so the posted entries are its front.
        std::lock_guard<std::mutex> lock(_sendingLock);
        const size_t n = std::min(batch.size(), _sendingLogs.size());
        _sendingLogs.erase(_sendingLogs.begin(), _sendingLogs.begin() + static_cast<std::ptrdiff_t>(n));
      }
    }
    std::unique_lock<std::mutex> lock(_passLock);
    ++_passes;
    _passSignal.notify_all();
    // The predicate catches a Wake or Stop that came before the wait began, which a bare wait
    // would miss.
    _passSignal.wait_for(lock, std::chrono::milliseconds(_passIntervalMs.load()),
                         [this] { return _wakeup || !_running.load(); });
    _wakeup = false;
  }
}

void LogProcesser::Wake() {
  std::lock_guard<std::mutex> lock(_passLock);
  _wakeup = true;
  _passSignal.notify_all();
}

uint64_t LogProcesser::passCount() const {
  std::lock_guard<std::mutex> lock(_passLock);
  return _passes;
}

bool LogProcesser::WaitForPasses(uint64_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(_passLock);
  // count is a total since Start, not a number of further passes; false means the time ran out.
  return _passSignal.wait_for(lock, timeout, [&] { return _passes >= count; });
}

std::vector<LogProcesser::RawLog> LogProcesser::ReceivedLogs() const {
  std::lock_guard<std::mutex> lock(_receivedLock);
  return _receivedLogs;
}

std::vector<LogProcesser::RawLog> LogProcesser::SendingLogs() const {
  std::lock_guard<std::mutex> lock(_sendingLock);
  return _sendingLogs;
}

int64_t LogProcesser::currentTimestamp() { return CurrentTimestampMs(); }

void LogProcesser::LoadCachedLogs() {
  const std::string path = CacheFilePath();
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<RawLog> logs = ParseLogs(text.str());
  std::lock_guard<std::mutex> lock(_sendingLock);
  _sendingLogs = std::move(logs);
}

void LogProcesser::CacheSendingLogs() {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(_sendingLock);
    // An empty batch is written as "[]", which replaces the old cache so that delivered reports
    // are not loaded again.
    text = SerializeLogs(_sendingLogs);
    _sendingLogs.clear();
  }
  const std::string path = CacheFilePath();
  if (path.empty()) return;
  // Written aside and renamed over the old cache, so a crash mid-write keeps the previous reports.
  const std::string temp = path + ".tmp";
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (out) out.flush();
    written = static_cast<bool>(out);
  }
  std::error_code ec;
  if (written) std::filesystem::rename(temp, path, ec);
  if (!written || ec) {
    std::filesystem::remove(temp, ec);
    engine::Debug::LogException(engine::IOError("Could not write the error cache " + path));
  }
}

std::string LogProcesser::SerializeLogs(const std::vector<RawLog>& logs) {
  Json array = Json::array();
  for (const RawLog& raw : logs) {
    Json entry = Json::object();
    // The numeric value goes into the file, so renumbering LogType would change the meaning of
    // existing caches.
    entry["type"] = static_cast<int>(raw.type);
    entry["condition"] = raw.condition;
    entry["stackTrace"] = raw.stackTrace;
    array.push_back(std::move(entry));
  }
  return Dump(array);
}

std::vector<LogProcesser::RawLog> LogProcesser::ParseLogs(std::string_view text) {
  std::vector<RawLog> logs;
  Json array;
  try {
    array = engine::serial::ParseJson(text);
  } catch (const engine::FormatError&) {
    return logs;  // nested too deep: unreadable, as a syntax error is
  }
  if (!array.is_array()) return logs;
  for (const Json& entry : array) {
    if (!entry.is_object()) continue;
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_number_integer()) continue;
    const int kind = type->get<int>();
    if (kind < 0 || kind > 4) continue;
    auto text_of = [&](const char* key, std::string& out) {
      const auto it = entry.find(key);
      // A missing or null text stays empty and is accepted; a value of another type rejects the
      // entry.
      if (it == entry.end() || it->is_null()) return true;
      if (!it->is_string()) return false;
      out = it->get<std::string>();
      return true;
    };
    RawLog raw;
    raw.type = static_cast<engine::LogType>(kind);
    if (!text_of("condition", raw.condition) || !text_of("stackTrace", raw.stackTrace)) continue;
    logs.push_back(std::move(raw));
  }
  return logs;
}

Json LogProcesser::MakeBatchLog(const std::vector<RawLog>& rawLogs) const {
  Json batch = Json::object();
  Json logs = Json::array();
  for (const RawLog& raw : rawLogs) logs.push_back(MakeLog(raw));
  batch["logs"] = std::move(logs);
  std::optional<MetaInfos> meta;
  {
    std::lock_guard<std::mutex> lock(_metaLock);
    meta = _meta;
  }
  const MetaInfos none;
  const MetaInfos& m = meta ? *meta : none;
  batch["device"] = TextOrNull(m.deviceModel);
  batch["deviceName"] = TextOrNull(m.machineName);
  batch["deivceUserName"] = TextOrNull(m.deviceUserName);
  batch["os"] = TextOrNull(m.os);
  batch["osVersion"] = TextOrNull(m.osVersion);
  batch["guid"] = TextOrNull(m.udid);
  batch["gameVersion"] = m.gameVersion;
  batch["gameMode"] = (m.gameMode && !m.gameMode->empty()) ? Json(*m.gameMode) : Json(nullptr);
  return batch;
}

Json LogProcesser::MakeLog(const RawLog& raw) {
  Json log = Json::object();
  std::string detail = raw.condition + "\n" + raw.stackTrace;
  // detail holds at least the joining line break, so find succeeds. The condition "Boom\nat X"
  // gives the summary "Boom".
  std::string summary = detail.substr(0, detail.find('\n'));
  log["exceptionDetail"] = detail;
  log["exceptionType"] = static_cast<int>(raw.type);
  // Id and time are made anew on each call, so a repeated post of the same error carries different
  // ones.
  log["id"] = NewLogId();
  log["timestamp"] = currentTimestamp();
  log["summary"] = summary;
  log["hash"] = TextHash(summary);
  return log;
}

}  // namespace log_collector_detail

// Logging costs: a call below the level, a compiled-away conditional call, and
// formatted lines per second through the file appender beside a plain
// file-sink logger of a widely used library writing the same lines.

#include <benchmark/benchmark.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include "bench/support/alloc_counter.h"
#include "logging/log4tarn/appenders/appenders_manager.h"
#include "logging/log4tarn/appenders/file_appender.h"
#include "logging/log4tarn/configurator.h"
#include "logging/log4tarn/log_factory.h"
#include "logging/ulog/ulog_system.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

using namespace VK::Log4Tarn;
namespace fs = std::filesystem;

namespace {

// Yields one scratch directory per process, created on the first call; the process id in its name
// keeps two runs at the same time from sharing files.
std::string ScratchDir() {
  static const std::string dir = [] {
    auto d = fs::temp_directory_path() / ("tarn_log_bench_" + std::to_string(::getpid()));
    // The handler takes no captures, as std::atexit needs a plain function pointer, and it builds
    // the path again: dir finishes construction after this registration, so it is destroyed before
    // the handler runs.
    fs::create_directories(d);
    // The peer's file grows without rolling: remove everything when the program ends.
    std::atexit([] {
      // The error_code overload reports a failed removal instead of throwing; an exception leaving
      // an exit handler would terminate the program.
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("tarn_log_bench_" + std::to_string(::getpid())), ec);
    });
    return d.string();
  }();
  return dir;
}

// Built on first use and never deleted, so no engine destructor runs at exit and the reference
// stays valid for every caller.
engine::Engine& TheEngine() {
  static engine::Engine* e = [] {
    engine::EngineConfig config;
    config.persistent_data_path = ScratchDir();
    config.resources_path = ScratchDir() + "/res";
    fs::create_directories(config.resources_path);
    auto* engine = new engine::Engine(config);
    engine->Console().SetCaptureEntries(false);
    return engine;
  }();
  return *e;
}

std::once_flag g_config_once;
// Each thread of a multi-threaded row enters here; call_once lets one load the configuration while
// the others wait for it. The engine comes up before the configuration is read.
void Configure() {
  std::call_once(g_config_once, [] {
    TheEngine();
    // Benchmarks refer to these category and appender names as plain strings, so renaming one
    // means changing the benchmark arguments too. The three file categories each write to a file
    // of their own.
    Configurator::TryLoadFromText(R"({
      "appenders": {
        "file": {"type": "FileAppender", "configs": {"fileName": "bench/app.log", "rollType": "Size",
          "maxFileSize": 104857600, "maxBackups": 1,
          "layout": {"type": "pattern", "pattern": "[%d{yyyy-MM-dd HH:mm:ss}] [%p] %c - %m"}}},
        "filems": {"type": "FileAppender", "configs": {"fileName": "bench/app_ms.log", "rollType": "Size",
          "maxFileSize": 104857600, "maxBackups": 1,
          "layout": {"type": "pattern", "pattern": "[%d{yyyy-MM-dd HH:mm:ss.fff}] [%p] %c - %m"}}},
        "filelayout": {"type": "FileAppender", "configs": {"fileName": "bench/app_layout.log", "rollType": "Size",
          "maxFileSize": 104857600, "maxBackups": 1, "layout": {"type": "basic-time"}}},
        "console": {"type": "TarnLogAppender"}},
      "catagories": [
        {"name": "Quiet", "level": "Off", "appenders": ["console"]},
        {"name": "Bench", "level": "All", "appenders": ["file"]},
        {"name": "BenchMs", "level": "All", "appenders": ["filems"]},
        {"name": "BenchLayout", "level": "All", "appenders": ["filelayout"]}]})");
  });
}

// Callers dereference the result directly, so name must be an appender of type FileAppender; the
// cast gives an empty pointer for any other type.
std::shared_ptr<FileAppender> File(const char* name) {
  return std::dynamic_pointer_cast<FileAppender>(AppendersManager::GetAppender(name));
}

void BM_DisabledCall(benchmark::State& state) {
  Configure();
  ULogger* logger = LogFactory::GetLogger("Quiet");
  // One call before the scope opens keeps first-use allocations out of the count.
  logger->Debug("warm");
  bench::AllocationScope allocs;
  for (auto _ : state) {
    logger->Debug("a message that is never built into a line");
    benchmark::ClobberMemory();
  }
  // Averages over the whole run: 5 allocations in 1,000 iterations show as 0.005, so a small
  // fraction points to a one-off, not a cost per call.
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(allocs.Count()) / state.iterations());
}
BENCHMARK(BM_DisabledCall);

void BM_DisabledConditionalCall(benchmark::State& state) {
  Configure();
  ConditionalLogger& c = LogFactory::GetConditionalLogger("Quiet");
  int n = 0;
  for (auto _ : state) {
    // The argument increments n and builds a string, so a macro that evaluated it would show that
    // work in the timing. Code that uses the macro must not rely on side effects in its arguments.
    LOG4TARN_DEBUG_LOG(c, "count " + std::to_string(++n));
    c.Info("compiled away");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledConditionalCall);

void BM_DisabledPerClassLogger(benchmark::State& state) {
  TheEngine();
  // This logger comes from ULogSystem rather than the configuration above, so only the engine is
  // needed. It has its own name because the switch below changes the logger itself.
  ULogSystem::Logger& logger = ULogSystem::GetLogger("BenchQuiet");
  logger.SetLogEnable(false);
  for (auto _ : state) {
    logger.Log("never");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DisabledPerClassLogger);

// The same line both ways: "[date] [Info] Bench - message <n>", with the date
// to the second, to the millisecond, and as the "basic-time" layout writes it.
void BM_FileAppenderLines(benchmark::State& state, const char* category, const char* appender) {
  Configure();
  ULogger* logger = LogFactory::GetLogger(category);
  for (auto _ : state) logger->Info("a formatted message of ordinary length, number 12345");
  // The library holds all threads at the end of the loop, so no caller is still logging here.
  // Counters are summed over threads; setting this one in a single thread keeps four drain times
  // from being added up.
  if (state.thread_index() == 0) {
    // What the writer still held when the callers stopped (the queue is bounded).
    auto start = std::chrono::steady_clock::now();
    // The appender must be the one the category writes to, such as "filems" for "BenchMs";
    // otherwise the wait is for another file's lines. It happens after timing has stopped, so the
    // line rate leaves it out.
    File(appender)->WaitUntilWritten(std::chrono::milliseconds(60000));
    state.counters["drain_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // Each thread reports its own iterations and the library adds them: four threads of 1,000 make
  // 4,000 lines.
  state.SetItemsProcessed(state.iterations());
}
// Wall-clock time makes the rate include time in which a caller is blocked and uses no CPU.
BENCHMARK_CAPTURE(BM_FileAppenderLines, seconds, "Bench", "file")->Threads(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileAppenderLines, seconds, "Bench", "file")->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileAppenderLines, milliseconds, "BenchMs", "filems")->Threads(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileAppenderLines, milliseconds, "BenchMs", "filems")->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileAppenderLines, basic_time_layout, "BenchLayout", "filelayout")->Threads(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_FileAppenderLines, basic_time_layout, "BenchLayout", "filelayout")->Threads(4)->UseRealTime();

// The peer baseline: spdlog's basic file sink with the same lines.
std::shared_ptr<spdlog::logger> SpdLogger(bool milliseconds) {
  auto make = [](const char* file, const char* pattern) {
    // The flag true empties the file when the sink opens. That happens once per process, so later
    // runs of a row append to the same file.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(ScratchDir() + file, true);
    auto l = std::make_shared<spdlog::logger>("Bench", sink);
    l->set_pattern(pattern);
    l->set_level(spdlog::level::info);
    return l;
  };
  // Both loggers are made on the first call, whichever is asked for. They are destroyed before the
  // exit handler removes the directory, because make calls ScratchDir before either is complete.
  static std::shared_ptr<spdlog::logger> seconds = make("/bench/peer.log", "[%Y-%m-%d %H:%M:%S] [%l] %n - %v");
  static std::shared_ptr<spdlog::logger> millis = make("/bench/peer_ms.log", "[%Y-%m-%d %H:%M:%S.%e] [%l] %n - %v");
  return milliseconds ? millis : seconds;
}

void BM_PeerBasicFileSinkLines(benchmark::State& state, bool milliseconds) {
  auto logger = SpdLogger(milliseconds);
  for (auto _ : state) logger->info("a formatted message of ordinary length, number 12345");
  // This sink formats and writes on the calling thread, so there is no queue to drain; only
  // buffered output is left, flushed once outside the timed loop.
  if (state.thread_index() == 0) logger->flush();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_PeerBasicFileSinkLines, seconds, false)->Threads(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_PeerBasicFileSinkLines, seconds, false)->Threads(4)->UseRealTime();
BENCHMARK_CAPTURE(BM_PeerBasicFileSinkLines, milliseconds, true)->Threads(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_PeerBasicFileSinkLines, milliseconds, true)->Threads(4)->UseRealTime();

}  // namespace

// client: the headless game client. Starts the engine over a game's data
// folder with the system registered and the boot scene first: the start-up
// hook configures logging and the page loader, the boot component shows the
// boot page, checks the app version and the cached manifests and boots the Lua
// host with the first plugin. Then it runs frames until the game quits.
//
//   client [--data DIR] [--fps N | --dt SECONDS] [--max-frames N] [--log-level LEVEL]
//          [--server HOST:PORT]
//
// DIR holds "resources/" (text assets found by path) and "streaming/" (the
// packed bundles); "persistent/" and "cache/" are made there when missing.
// --fps paces frames in real time; --dt runs fixed steps as fast as it can.
// --server hands a development game server to the game's scripts. At the info
// level the client prints how long each boot phase took once the first plugin runs.
// Exit codes: 0 the game quit, 1 bad arguments, 2 the game's files are missing
// or broken (the boot ends at once, naming what: the built-in UI bundle, the plugin
// environment, a plugin whose __main raises), 3 the frame limit passed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/client_boot.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "script/lua_manager.h"

#ifndef TARN_SAMPLE_DATA
#define TARN_SAMPLE_DATA "examples/sample"
#endif

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string data = TARN_SAMPLE_DATA;
  float dt = 1.0f / 60.0f;
  bool realTime = true;
  long maxFrames = 3600;
  engine::LogType level = engine::LogType::Log;  // the least severe kind printed
  bool quiet = false;                            // --log-level none
  std::string server;                            // host:port of a development game server
};

void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: client [--data DIR] [--fps N | --dt SECONDS] [--max-frames N] [--log-level LEVEL]\n"
               "              [--server HOST:PORT]\n"
               "  --data DIR         game data folder with resources/ and streaming/ (default: %s)\n"
               "  --fps N            frames per second, paced in real time (default: 60)\n"
               "  --dt SECONDS       fixed time step, frames run without waiting\n"
               "  --max-frames N     fail when the game has not quit after N frames (default: 3600; 0: no limit)\n"
               "  --log-level LEVEL  debug, info, warning, error or none (default: info)\n"
               "  --server HOST:PORT a development game server the game logs on to (default: none;\n"
               "                     pace frames with --fps, as fixed steps outrun the network)\n",
               TARN_SAMPLE_DATA);
}

// The severity rank of a log kind: higher is more severe.
int Rank(engine::LogType t) {
  switch (t) {
    case engine::LogType::Log: return 0;
    case engine::LogType::Warning: return 1;
    default: return 2;  // errors, asserts, exceptions
  }
}

std::optional<double> Number(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Parses the command line; prints the fault and returns nullopt on bad input.
std::optional<Options> Parse(int argc, char** argv, bool& help) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      help = true;
      return o;
    }
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      std::fprintf(stderr, "client: %s needs a value\n", a.c_str());
      return std::nullopt;
    }
    ++i;
    if (a == "--data") {
      o.data = v;
    } else if (a == "--fps") {
      auto n = Number(v);
      if (!n || *n <= 0 || *n > 10000) {
        std::fprintf(stderr, "client: --fps wants a number of frames per second above 0, not '%s'\n", v);
        return std::nullopt;
      }
      o.dt = static_cast<float>(1.0 / *n);
      o.realTime = true;
    } else if (a == "--dt") {
      auto n = Number(v);
      if (!n || *n <= 0 || *n > 10) {
        std::fprintf(stderr, "client: --dt wants a time step in seconds above 0 and at most 10, not '%s'\n", v);
        return std::nullopt;
      }
      o.dt = static_cast<float>(*n);
      o.realTime = false;
    } else if (a == "--max-frames") {
      auto n = Number(v);
      if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9) {
        std::fprintf(stderr, "client: --max-frames wants a whole number of frames (0: no limit), not '%s'\n", v);
        return std::nullopt;
      }
      o.maxFrames = static_cast<long>(*n);
    } else if (a == "--log-level") {
      const std::string l = v;
      if (l == "debug" || l == "info") o.level = engine::LogType::Log;
      else if (l == "warning") o.level = engine::LogType::Warning;
      else if (l == "error") o.level = engine::LogType::Error;
      else if (l == "none") o.quiet = true;
      else {
        std::fprintf(stderr, "client: --log-level wants debug, info, warning, error or none, not '%s'\n", v);
        return std::nullopt;
      }
    } else if (a == "--server") {
      const std::string s = v;
      const size_t colon = s.rfind(':');
      auto port = colon == std::string::npos ? std::nullopt : Number(s.c_str() + colon + 1);
      if (colon == 0 || !port || *port < 1 || *port > 65535 || *port != std::floor(*port)) {
        std::fprintf(stderr, "client: --server wants HOST:PORT with a port from 1 to 65535, not '%s'\n", v);
        return std::nullopt;
      }
      o.server = s;
    } else {
      std::fprintf(stderr, "client: unknown option %s\n", a.c_str());
      return std::nullopt;
    }
  }
  return o;
}

// The engine's folders below the data folder; false (with the fault printed) when the game is not there.
bool Folders(const Options& o, engine::EngineConfig& config) {
  std::error_code ec;
  const fs::path root(o.data);
  for (const char* sub : {"resources", "streaming"}) {
    if (!fs::is_directory(root / sub, ec)) {
      std::fprintf(stderr, "client: no game data in '%s': the folder '%s' is missing (build the sample with 'make run')\n",
                   o.data.c_str(), (root / sub).string().c_str());
      return false;
    }
  }
  if (!fs::is_regular_file(root / "streaming" / LuaManager::manifestName, ec)) {
    std::fprintf(stderr, "client: no game data in '%s': the plugin bundles' manifest '%s' is missing\n", o.data.c_str(),
                 (root / "streaming" / LuaManager::manifestName).string().c_str());
    return false;
  }
  for (const char* sub : {"persistent", "cache"}) {
    fs::create_directories(root / sub, ec);
    if (ec) {
      std::fprintf(stderr, "client: cannot make '%s': %s\n", (root / sub).string().c_str(), ec.message().c_str());
      return false;
    }
  }
  config.resources_path = (root / "resources").string();
  config.streaming_assets_path = (root / "streaming").string();
  config.persistent_data_path = (root / "persistent").string();
  config.temporary_cache_path = (root / "cache").string();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  std::optional<Options> parsed = Parse(argc, argv, help);
  if (help) {
    Usage(stdout);
    return 0;
  }
  if (!parsed) {
    Usage(stderr);
    return 1;
  }
  const Options o = *parsed;
  engine::EngineConfig config;
  if (!Folders(o, config)) return 2;

  TarnClient::ClientBoot boot(config);
  engine::Engine& eng = boot.engine();
  if (!o.quiet) {
    const int least = Rank(o.level);
    eng.Console().AddThreadedListener([least](const std::string& text, const std::string&, engine::LogType type) {
      if (Rank(type) < least) return;
      std::FILE* out = Rank(type) >= 2 ? stderr : stdout;
      std::fprintf(out, "[%s] %s\n", engine::LogTypeName(type), text.c_str());
      std::fflush(out);
    });
  }
  eng.Console().SetCaptureEntries(false);
  boot.SetDevServer(o.server);
  std::string error;
  if (!boot.Start(error)) {
    std::fprintf(stderr, "client: the game's files in '%s' are broken: %s\n", o.data.c_str(), error.c_str());
    return 2;
  }
  // A boot that cannot go on ends at once, naming what is missing.
  auto broken = [&] {
    const std::string fault = boot.Fault();
    if (fault.empty()) return false;
    std::fprintf(stderr, "client: the game's files in '%s' are broken: %s\n", o.data.c_str(), fault.c_str());
    return true;
  };
  if (broken()) return 2;

  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.dt));
  bool launched = false;
  for (long frame = 0; o.maxFrames == 0 || frame < o.maxFrames; ++frame) {
    if (o.realTime) {
      std::this_thread::sleep_until(next);
      next += step;
    }
    eng.Tick(o.dt);
    if (broken()) return 2;
    if (!launched && boot.timeline().finished()) {
      launched = true;
      if (!o.quiet && Rank(o.level) == 0) {
        std::printf("client: %s\n", boot.timeline().Summary().c_str());
        std::fflush(stdout);
      }
    }
    if (eng.HasQuit()) {
      std::printf("client: the game quit after %d frames\n", eng.FrameCount());
      return 0;
    }
    if (boot.bootEnded() && !boot.launched()) {
      std::fprintf(stderr, "client: the game's files in '%s' are broken: the plugin '%s' did not start (see the errors above)\n",
                   o.data.c_str(), boot.plugin().c_str());
      return 2;
    }
  }
  std::fprintf(stderr, "client: the game did not quit within %ld frames\n", o.maxFrames);
  return 3;
}

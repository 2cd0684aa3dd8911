/*
 * Decides whether an appender takes an event and turns its message into text. BaseAppender reads
 * env and level from the configuration and tests events against them; LayoutAppender adds a
 * layout, compiled on first use and again when the layout or the pattern generation changes. The
 * Format methods share that compiled pattern, and several threads may format at once.
 */
#include "logging/log4tarn/appenders/base_appender.h"

#include <cctype>
#include <charconv>

#include "logging/log4tarn/configurator.h"
#include "logging/util/console.h"

namespace VK::Log4Tarn {

// Matches a name in any letter case, else a whole decimal integer: "all" gives Env::All and "3"
// gives the value 3 without a range check, while "3x" and empty text give nullopt.
std::optional<Env> TryParseEnv(std::string_view text) {
  static constexpr std::pair<const char*, Env> kNames[] = {
      {"EditorPlayer", Env::EditorPlayer}, {"BuiltPlayer", Env::BuiltPlayer}, {"All", Env::All}};
  for (const auto& [name, env] : kNames) {
    std::string_view n(name);
    if (n.size() != text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(text[i]));
    }
    if (same) return env;
  }
  int32_t number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return static_cast<Env>(number);
  return std::nullopt;
}

void BaseAppender::OnInitialize(const Configurations::ConfigsReader& configs) {
  const auto* env = configs.Get("env");
  if (!env || env->is_null()) {
    set_env(Env::All);
  } else if (env->is_number_integer()) {
    set_env(static_cast<Env>(env->get<int32_t>()));
  } else {
    // Other JSON types are parsed by their dumped text, so a boolean becomes "true", which fails
    // to parse, warns and falls back to All.
    std::string text = env->is_string() ? env->get<std::string>() : env->dump();
    auto parsed = TryParseEnv(text);
    if (!parsed) tarnlog::ConsoleWarning("failed to parse " + text + " to Env");
    set_env(parsed.value_or(Env::All));
  }
  const auto* level = configs.Get("level");
  std::optional<std::string> level_text;
  if (level && level->is_string()) level_text = level->get<std::string>();
  else if (level && !level->is_null()) level_text = level->dump();
  // A missing or null level arrives as nullopt; a number such as 2 arrives as the text "2".
  set_logLevel(Configurator::ParseLogLevel(level_text));
}

bool BaseAppender::HandleLogEvent(LogEvent& event) {
  return EnvIncludesBuiltPlayer(env()) && CheckLevel(event.logType);
}

void LayoutAppender::OnInitialize(const Configurations::ConfigsReader& configs) {
  BaseAppender::OnInitialize(configs);
  set_layout(Configurations::ReadLayout(configs));
}

void LayoutAppender::set_layout(Configurations::Layout layout) {
  std::lock_guard<std::mutex> lock(compiled_mutex_);
  _layout = std::move(layout);
  // Generation 0 sends the next CompiledLayout call to the locked path, where the new layout is
  // compiled.
  compiled_generation_.store(0, std::memory_order_release);
}

const PatternHelper::CompiledPattern* LayoutAppender::CompiledLayout() {
  const uint64_t generation = PatternHelper::Generation();
  if (compiled_generation_.load(std::memory_order_acquire) == generation) {
    return compiled_.load(std::memory_order_acquire);
  }
  std::lock_guard<std::mutex> lock(compiled_mutex_);
  // Checked again under the lock, since another thread may have compiled while this one waited.
  if (compiled_generation_.load(std::memory_order_acquire) != generation) {
    std::optional<std::string> pattern;
    bool known = true;
    if (_layout.type == "pattern") {
      pattern = _layout.pattern;
    } else if (auto named = PatternHelper::TryGetLayoutPattern(_layout.type)) {
      pattern = *named;
    } else {
      known = false;
    }
    const PatternHelper::CompiledPattern* next = nullptr;
    if (known && pattern) {
      // Kept for the appender's lifetime because callers hold raw pointers outside the lock; the
      // vector grows by one with each recompile.
      kept_.push_back(PatternHelper::Compile(*pattern));
      next = kept_.back().get();
    }
    // The pointer is stored before the generation, so a thread that sees the new generation also
    // sees its pattern.
    compiled_.store(next, std::memory_order_release);
    compiled_generation_.store(generation, std::memory_order_release);
  }
  return compiled_.load(std::memory_order_acquire);
}

void LayoutAppender::FormatMessageTo(std::string& out, ULogger* logger, LogType type, const engine::Value& message) {
  const auto* compiled = CompiledLayout();
  const std::string* text = message.TryGet<std::string>();
  std::string converted;
  if (!text) {
    converted = message.ToString();
    text = &converted;
  }
  if (!compiled) {
    out += *text;
    return;
  }
  compiled->Run(out, logger, type, *text);
}

void LayoutAppender::FormatTextTo(std::string& out, ULogger* logger, LogType type, std::string_view text) {
  const auto* compiled = CompiledLayout();
  if (!compiled) {
    out += text;
    return;
  }
  out.reserve(out.size() + text.size() + 64);
  compiled->Run(out, logger, type, text);
}

std::string LayoutAppender::FormatMessage(ULogger* logger, LogType type, const engine::Value& message) {
  std::string out;
  FormatMessageTo(out, logger, type, message);
  return out;
}

bool LayoutAppender::HandleLogEvent(LogEvent& event) {
  if (!BaseAppender::HandleLogEvent(event)) return false;
  // Overwrites the message, so a caller that needs the original must pass a copy.
  event.message = engine::Value(FormatMessage(event.logger, event.logType, event.message));
  return true;
}

}  // namespace VK::Log4Tarn

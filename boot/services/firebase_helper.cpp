/*
 * Puts one stored availability check in front of the app-services calls and turns Lua error texts
 * into exceptions with uniform stack lines. Each service call asks IsAvailable, which runs
 * Initialize on first use and again after an engine reset; when the services are unavailable the
 * call is silently skipped. The conversion needs no services: CreateFirebaseAnalyticsException
 * splits the text at the traceback header and keeps the lines that
 * ParseLuaStackTraceLineToGamecode can rewrite.
 */
#include "boot/services/firebase_helper.h"

#include <exception>
#include <string_view>

#include "platform/engine/base/format.h"
#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"

// Its constructor registers the reset, and as a friend of FirebaseHelper its handler can reach the
// private flags. After a reset the next IsAvailable checks again.
struct FirebaseHelperReset {
  FirebaseHelperReset() {
    engine::RegisterReset([] {
      FirebaseHelper::_available = false;
      FirebaseHelper::_dependenciesChecked = false;
    });
  }
};

namespace {

// The static local is built on the first call only, so the handler is registered once even if
// several threads arrive together.
void EnsureReset() { static FirebaseHelperReset reset; }

constexpr std::string_view kTraceback = "stack traceback:\n";
constexpr std::string_view kInFunction = ": in function ";

// Strips tabs only; spaces stay. The result is a view into the caller's text and must not outlive
// it.
std::string_view TrimTabs(std::string_view s) {
  while (!s.empty() && s.front() == FirebaseHelper::HT) s.remove_prefix(1);
  while (!s.empty() && s.back() == FirebaseHelper::HT) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FirebaseHelper::Initialize() {
  EnsureReset();
  const sdk::DependencyStatus status = sdk::AppServices::CheckDependencies();
  engine::Debug::LogFormat("Firebase status: {0}", sdk::DependencyStatusName(status));
  _available = status == sdk::DependencyStatus::Available;
  // Set after _available, so a thread that sees this flag true also reads a finished result.
  _dependenciesChecked = true;
}

bool FirebaseHelper::IsAvailable() {
  if (!_dependenciesChecked) Initialize();
  return _available;
}

void FirebaseHelper::LogEvent(const std::string& name, sdk::AnalyticsParameters parameters) {
  if (IsAvailable()) sdk::AppServices::LogEvent(name, std::move(parameters));
}

void FirebaseHelper::SetCrashlyticsCustomKey(const std::string& key, const std::string& value) {
  if (!IsAvailable()) return;
  // A failure to set the key is logged and goes no further. The availability check stands outside
  // the try, so its exceptions do reach the caller.
  try {
    sdk::AppServices::SetCustomKey(key, value);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

void FirebaseHelper::AddTokenReceived(sdk::TokenReceivedHandler handler) {
  // A handler passed while the services are unavailable is dropped, not kept for a later try.
  if (IsAvailable()) sdk::AppServices::AddTokenReceived(std::move(handler));
}
void FirebaseHelper::RemoveTokenReceived(const sdk::TokenReceivedHandler& handler) {
  if (IsAvailable()) sdk::AppServices::RemoveTokenReceived(handler);
}
void FirebaseHelper::AddMessageReceived(sdk::MessageReceivedHandler handler) {
  if (IsAvailable()) sdk::AppServices::AddMessageReceived(std::move(handler));
}
void FirebaseHelper::RemoveMessageReceived(const sdk::MessageReceivedHandler& handler) {
  if (IsAvailable()) sdk::AppServices::RemoveMessageReceived(handler);
}

// For "boom", the header line, "[C]: in function 'error'" and "a.lua:3: in function 'f'", the
// message is "boom" plus the header and the trace is "f() (at <a.lua>:3)" followed by stackTrace.
// Lines of C functions and lines that do not parse are left out.
FirebaseAnalyticsException FirebaseHelper::CreateFirebaseAnalyticsException(const std::string& condition,
                                                                            const std::string& stackTrace) {
  try {
    const size_t at = condition.find(kTraceback);
    if (at == std::string::npos) return FirebaseAnalyticsException(condition, stackTrace);
    // The message keeps the header with its line feed; the frames start right after it.
    const size_t body = at + kTraceback.size();
    std::string message = condition.substr(0, body);
    std::string trace;
    std::string_view rest = std::string_view(condition).substr(body);
    while (true) {
      const size_t nl = rest.find('\n');
      // When no line feed is left, nl is npos and substr takes the rest, so the last line is
      // handled before the loop ends below.
      std::string_view line = TrimTabs(rest.substr(0, nl));
      if (!line.starts_with(LUA_C)) {
        if (auto converted = ParseLuaStackTraceLineToGamecode(std::string(line))) {
          trace += *converted;
          trace += '\n';
        }
      }
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    trace += stackTrace;
    return FirebaseAnalyticsException(message, std::move(trace));
  } catch (const std::exception& e) {
    // If the conversion itself throws, the error is still returned with its text unconverted.
    engine::Debug::Log(e.what());
    return FirebaseAnalyticsException(condition, stackTrace);
  }
}

// The line pattern is: (.+):(\d+): in function ('(.+)'|<(.+)>), unanchored,
// "." any character but a line feed. Group 1 is greedy, so the match uses
// the last ":<digits>: in function " that the function part can follow.
std::optional<std::string> FirebaseHelper::ParseLuaStackTraceLineToGamecode(const std::string& line) {
  std::string_view s = line;
  if (const size_t nl = s.find('\n'); nl != std::string_view::npos) s = s.substr(0, nl);  // "." stops at a line feed
  // Searches from right to left. The test for pos > 0 keeps pos - 1 from wrapping around.
  for (size_t pos = s.rfind(kInFunction); pos != std::string_view::npos && pos > 0;
       pos = s.rfind(kInFunction, pos - 1)) {
    size_t digits = pos;
    while (digits > 0 && IsDigit(s[digits - 1])) --digits;
    // Below 2 there is no room for a source character and the colon: ":10: in function 'f'" gives
    // 1 and is refused.
    if (digits == pos || digits < 2 || s[digits - 1] != ':') continue;  // needs source, ':' and digits
    const std::string_view source = s.substr(0, digits - 1);
    const std::string_view number = s.substr(digits, pos - digits);
    const size_t f = pos + kInFunction.size();
    if (f >= s.size()) continue;
    std::string_view name;
    if (s[f] == '\'') {
      // Takes the last quote, as the greedy pattern does, so 'a'b' gives a'b. An empty pair or a
      // lone opening quote leaves the name empty.
      const size_t close = s.rfind('\'');
      if (close != std::string_view::npos && close > f + 1) name = s.substr(f + 1, close - f - 1);
    }
    // Functions without a name appear as their place of definition: "a.lua:9: in function
    // <a.lua:5>" becomes "a.lua:5() (at <a.lua>:9)".
    if (name.empty() && s[f] == '<') {
      const size_t close = s.rfind('>');
      if (close != std::string_view::npos && close > f + 1) name = s.substr(f + 1, close - f - 1);
    }
    if (name.empty()) continue;
    return std::string(name) + "() (at <" + std::string(source) + ">:" + std::string(number) + ")";
  }
  return std::nullopt;
}

/*
 * Compiles '%' patterns into a list of segments and runs those segments to build log lines. A
 * registry behind one mutex holds the field letters and the named layouts. Compile copies the
 * letters out of it, so Run needs no registry lock. Each registration raises a generation number,
 * by which holders of a compiled pattern can tell that it is stale. Dates are the costly field, so
 * their text is cached per thread for the current second, with fractional digits made afresh for
 * each line.
 */
#include "logging/log4tarn/pattern_helper.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

#include "logging/log4tarn/ulogger.h"
#include "logging/util/clock.h"
#include "logging/util/console.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/time/time.h"

namespace VK::Log4Tarn {

namespace {

using Field = PatternHelper::CompiledPattern::Field;
using Configurations::Layout;

struct Resolver {
  Field field = Field::Custom;
  PatternFieldResolve custom;  // for Custom
};

// The mutex guards both tables. The generation is atomic so that Generation can read it without
// the lock, but changes to it are made under the lock together with the tables.
struct Registry {
  std::mutex mutex;
  std::map<char, Resolver> resolvers;
  std::vector<std::pair<std::string, std::optional<std::string>>> layouts;  // in registration order
  std::atomic<uint64_t> generation{1};

  Registry() { Fill(); }
  // Puts back the built-in letters and layouts. It neither locks nor raises the generation;
  // ResetForTests does both around it.
  void Fill() {
    resolvers.clear();
    layouts.clear();
    for (auto [letter, field] : {std::pair{'c', Field::Catagory}, {'r', Field::Time}, {'p', Field::Type},
                                 {'m', Field::Message}, {'d', Field::Date}, {'n', Field::NewLine},
                                 {'[', Field::ColorOpen}, {']', Field::ColorClose}}) {
      resolvers[letter] = Resolver{field, {}};
    }
    layouts.emplace_back("basic", "[%p] %c - %m");
    layouts.emplace_back("basic-time", "[%d] [%p] %c - %m");
    // Just the one character after '%' is a field letter, so "%[[" is the colour field followed by
    // a literal bracket.
    layouts.emplace_back("coloured", "%[[%p] %c%] - %m");
    layouts.emplace_back("coloured-time", "%[[%d] [%p] %c%] - %m");
    // A null pattern stands for the bare message text.
    layouts.emplace_back("messagePassThrough", std::nullopt);
  }
};

Registry& R() {
  // Never destroyed, so code that logs during static destruction can still use it.
  static Registry* registry = new Registry();
  return *registry;
}

// Null for Info and for values that name no type. The opening and closing fields both ask here, so
// a pattern with both writes the two tags or neither.
const char* ColorOf(LogType type) {
  switch (type) {
    case LogType::Debug: return "#4169E1";
    case LogType::Warn: return "yellow";
    case LogType::Error: return "red";
    case LogType::Fatal: return "magenta";
    default: return nullptr;
  }
}

void WarnBadDateFormatOnce(const std::string& format) {
  static std::mutex mutex;
  static std::set<std::string> warned;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The lock is released before the console is written to; the set remembers each distinct bad
    // format.
    if (!warned.insert(format).second) return;
  }
  tarnlog::ConsoleWarning("bad date format in log pattern: " + format);
}

// A letter inside quotes counts too. Such a format is then refused by SplitSubSecond and formatted
// whole, which costs the cache but not the result.
bool IsSubSecond(std::string_view f) { return f.size() > 1 && f.find_first_of("fF") != std::string_view::npos; }

// A sub-second format split around its one run of "f" digits (outside quotes),
// so the whole-second parts can be cached and only the digits made per line.
struct SubSecondSplit {
  bool ok = false;
  std::string before, after;
  int digits = 0;
};

// For "HH:mm:ss.fff" it gives before "HH:mm:ss.", digits 3 and an empty after. Where ok stays
// false, the caller formats the whole string each time.
SubSecondSplit SplitSubSecond(std::string_view f) {
  SubSecondSplit s;
  char quote = 0;
  size_t run = std::string_view::npos;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    // A backslash makes the next character literal, so an escaped "f" must not start a run.
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (c == 'F') return s;  // trims zeros (and its point): formatted whole
    if (c == 'f') {
      if (run != std::string_view::npos) return s;  // a second run: formatted whole
      run = i;
      while (i + 1 < f.size() && f[i + 1] == 'f') ++i;
      // The loop stops on the last "f" of the run: starting at 9 and ending at 11 gives 3 digits.
      s.digits = static_cast<int>(i + 1 - run);
    }
  }
  // Seven is also the limit AppendDigits can serve, as its scale table ends at index 7.
  if (run == std::string_view::npos || s.digits > 7) return s;
  s.before.assign(f.substr(0, run));
  s.after.assign(f.substr(run + static_cast<size_t>(s.digits)));
  // One letter alone would read as a standard format.
  if (s.before.size() == 1 || s.after.size() == 1) return s;
  s.ok = true;
  return s;
}

// Cuts off and does not round: 123456789 with 3 digits is divided by 1000000 and gives "123".
// Filling from the right keeps leading zeros, so 5000000 gives "005".
void AppendDigits(std::string& out, int64_t nanos_in_second, int digits) {
  static constexpr int64_t kScale[] = {1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100};
  int64_t v = nanos_in_second / kScale[digits];
  char buf[8];
  for (int i = digits - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  out.append(buf, static_cast<size_t>(digits));
}

bool FormatPart(std::string& out, const std::string& part, std::string_view whole) {
  // An empty part leaves out untouched, so the caller has to clear old text itself.
  if (part.empty()) return true;
  try {
    out = engine::FormatDateTime(tarnlog::LocalNow(), part);
    return true;
  } catch (const std::exception&) {
    WarnBadDateFormatOnce(std::string(whole));
    return false;
  }
}

// A sub-second date: the text around the digits is cached per second and format.
bool AppendSubSecondDate(std::string& out, std::string_view f) {
  struct Cache {
    std::string format;
    SubSecondSplit split;
    int64_t second = INT64_MIN;
    std::string before, after;
  };
  // Two slots replaced in turn let a thread that alternates between two formats keep both cached.
  thread_local Cache caches[2];
  thread_local int next = 0;
  const auto now = engine::Clock::UtcNow().time_since_epoch();
  // floor rounds towards the past, which keeps nanos between 0 and 999999999 even before the
  // epoch. At 12.345 seconds it gives 12 and 345000000; at -0.25 it gives -1 and 750000000.
  const int64_t second = std::chrono::floor<std::chrono::seconds>(now).count();
  const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - second * 1000000000;
  Cache* slot = nullptr;
  for (auto& c : caches) {
    // An unused slot has an empty format and cannot match, since formats reaching this point have
    // at least two characters.
    if (c.format == f) slot = &c;
  }
  if (!slot) {
    slot = &caches[next];
    next ^= 1;
    slot->format.assign(f);
    slot->split = SplitSubSecond(f);
    // No real second equals this value, so the new format's text is made below.
    slot->second = INT64_MIN;
  }
  // False tells AppendDate to format the whole string. The slot remembers the refusal, so the
  // format is not split again while it stays cached.
  if (!slot->split.ok) return false;
  if (slot->second != second) {
    if (!FormatPart(slot->before, slot->split.before, f) || !FormatPart(slot->after, slot->split.after, f)) {
      // The first part may already hold new text while the second does not, so the slot is marked
      // unfilled and the next call tries again.
      slot->second = INT64_MIN;
      return true;  // warned; nothing written, as for any bad format
    }
    // The slot may have served another format before, and FormatPart skips empty parts, so
    // leftover text would otherwise be written.
    if (slot->split.before.empty()) slot->before.clear();
    if (slot->split.after.empty()) slot->after.clear();
    slot->second = second;
  }
  out += slot->before;
  AppendDigits(out, nanos, slot->split.digits);
  out += slot->after;
  return true;
}

// The formatted date of the current second, per thread and format. Entries are
// keyed by the format's text: a pattern's memory may be reused by the next one.
void AppendDate(std::string& out, const std::string* format, bool sub_second) {
  struct Cache {
    std::string format;
    int64_t second = INT64_MIN;
    std::string text;
  };
  thread_local Cache caches[2];
  thread_local int next = 0;
  // A date field without a parameter uses the standard format "G".
  const std::string_view f = format ? std::string_view(*format) : std::string_view("G");
  // When this returns false the whole format is used below, uncached, because its text changes
  // within a second.
  if (sub_second && AppendSubSecondDate(out, f)) return;
  const int64_t second = tarnlog::CurrentUtcSecond();
  if (!sub_second) {
    for (auto& c : caches) {
      if (c.second == second && c.format == f) {
        out += c.text;
        return;
      }
    }
  }
  std::string text;
  try {
    text = engine::FormatDateTime(tarnlog::LocalNow(), f);
  } catch (const std::exception&) {
    WarnBadDateFormatOnce(std::string(f));
    // The field writes nothing and the rest of the line is still produced. The failure is not
    // cached, so the format is tried again on the next line without a second warning.
    return;
  }
  out += text;
  if (!sub_second) {
    Cache& slot = caches[next];
    next ^= 1;
    slot.format.assign(f);
    slot.second = second;
    slot.text = std::move(text);
  }
}

}  // namespace

// Touches no registry state, so one compiled pattern can run on many threads at once.
void PatternHelper::CompiledPattern::Run(std::string& out, ULogger* logger, LogType type,
                                         std::string_view message) const {
  for (const auto& s : segments_) {
    switch (s.field) {
      case Field::Literal: out += s.text; break;
      case Field::Catagory:
        if (logger) out += logger->catagory();
        break;
      case Field::Type:
        if (const char* t = LogTypeNameOrNull(type)) out += t;
        else out += LogTypeName(type);
        break;
      case Field::Message: out += message; break;
      case Field::Date: AppendDate(out, s.has_parameter ? &s.text : nullptr, s.sub_second); break;
      case Field::Time: {
        // The time field passes its own fixed format, so a parameter given to it has no effect.
        static const std::string kLongTime = "HH:mm:ss";
        AppendDate(out, &kLongTime, false);
        break;
      }
      case Field::NewLine: out.push_back('\n'); break;
      case Field::ColorOpen:
        if (const char* color = ColorOf(type)) {
          out += "<color=\"";
          out += color;
          out += "\">";
        }
        break;
      case Field::ColorClose:
        if (ColorOf(type)) out += "</color>";
        break;
      case Field::Custom: {
        // Custom resolvers run on the logging thread with no registry lock held, possibly on
        // several threads at once. The message is a view that must not be kept beyond the call.
        PatternFieldResolveContext ctx{logger, type, message, std::nullopt};
        if (s.has_parameter) ctx.parameter = s.text;
        if (auto text = s.custom(ctx)) out += *text;
        break;
      }
    }
  }
}

// Scans the pattern once, holding each field back until the next character shows whether a
// parameter follows. "%d{HH:mm} %m" becomes a date with parameter "HH:mm", a literal space and a
// message.
std::shared_ptr<const PatternHelper::CompiledPattern> PatternHelper::Compile(std::string_view pattern) {
  auto compiled = std::make_shared<CompiledPattern>();
  std::map<char, Resolver> resolvers;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    // The table is copied so that the scan runs unlocked and the waiting pointer stays valid. The
    // generation is read under the same lock, so it belongs to exactly this table.
    resolvers = R().resolvers;
    compiled->generation_ = R().generation.load();
  }
  auto& segs = compiled->segments_;
  std::string literal;
  auto flush_literal = [&] {
    if (literal.empty()) return;
    CompiledPattern::Segment s;
    s.text = std::move(literal);
    segs.push_back(std::move(s));
    // A moved-from string has unspecified content, so it is cleared before it collects again.
    literal.clear();
  };
  const Resolver* waiting = nullptr;
  bool param_open = false;
  std::string collecting;
  std::optional<std::string> parameter;
  auto write_waiting = [&] {
    // Text gathered before the field has to go out first to keep the order of the pattern.
    flush_literal();
    CompiledPattern::Segment s;
    s.field = waiting->field;
    s.custom = waiting->custom;
    if (parameter) {
      s.has_parameter = true;
      s.text = *parameter;
      s.sub_second = IsSubSecond(s.text);
    }
    segs.push_back(std::move(s));
    waiting = nullptr;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    char ch = pattern[i];
    // Inside braces each character up to the first closing brace is parameter text, '%' included;
    // there is no nesting.
    if (waiting && param_open) {
      if (ch == PARAMETER_END_CHAR) {
        parameter = collecting;
        param_open = false;
      } else {
        collecting.push_back(ch);
      }
      continue;
    }
    if (waiting) {
      if (ch == PARAMETER_BEGIN_CHAR) {
        param_open = true;
        collecting.clear();
        continue;
      }
      // The character that ended the field is not consumed and is handled below as literal text or
      // as the next escape.
      write_waiting();
    }
    if (ch != ESCAPE_CHAR) {
      literal.push_back(ch);
      continue;
    }
    if (i + 1 >= pattern.size()) break;  // a lone '%' at the end ends the pattern
    char letter = pattern[++i];
    parameter.reset();
    param_open = false;
    auto it = resolvers.find(letter);
    // An unknown letter is dropped along with its '%'. No field is then waiting, so for an
    // unregistered letter "%x{a}" leaves the literal "{a}".
    waiting = it == resolvers.end() ? nullptr : &it->second;
  }
  // Covers a pattern that ends in a field. With an unclosed brace, as in "%d{HH", the parameter
  // was never set and the field runs without one.
  if (waiting) write_waiting();
  flush_literal();
  return compiled;
}

uint64_t PatternHelper::Generation() { return R().generation.load(); }

// Compiles on each call; code that formats repeatedly can keep the result of Compile and compare
// generations.
std::string PatternHelper::Format(std::string_view pattern, ULogger* logger, LogType type,
                                  const engine::Value& message) {
  std::string out;
  const std::string* text = message.TryGet<std::string>();
  if (text) {
    Compile(pattern)->Run(out, logger, type, *text);
  } else {
    Compile(pattern)->Run(out, logger, type, message.ToString());
  }
  return out;
}

std::optional<std::optional<std::string>> PatternHelper::TryGetLayoutPattern(const std::string& name) {
  std::lock_guard<std::mutex> lock(R().mutex);
  for (const auto& [n, p] : R().layouts) {
    if (n == name) return p;
  }
  return std::nullopt;
}

std::string PatternHelper::FormatWithLayout(const Layout& layout, ULogger* logger, LogType type,
                                            const engine::Value& message) {
  std::string text = message.ToString();
  std::optional<std::string> pattern;
  // The type "pattern" uses the layout's own text; other types are looked up by name. An unknown
  // name and a null pattern both give the plain message.
  if (layout.type == "pattern") {
    pattern = layout.pattern;
  } else {
    auto named = TryGetLayoutPattern(layout.type);
    if (!named) return text;
    pattern = *named;
  }
  if (!pattern) return text;
  std::string out;
  Compile(*pattern)->Run(out, logger, type, text);
  return out;
}

void PatternHelper::RegisterLayout(const Layout& layout) {
  std::lock_guard<std::mutex> lock(R().mutex);
  for (const auto& [n, p] : R().layouts) {
    if (n == layout.type) throw engine::ArgumentError("An item with the same key has already been added. Key: " + n);
  }
  R().layouts.emplace_back(layout.type, layout.pattern);
  // Raised inside the lock after the table has changed, so a pattern carrying the new number was
  // compiled with the new table. A rejected duplicate throws earlier and changes nothing.
  R().generation.fetch_add(1);
}

void PatternHelper::RegisterPatternFieldResolver(char letter, PatternFieldResolve resolver) {
  std::lock_guard<std::mutex> lock(R().mutex);
  // Built-in letters count as taken, so they cannot be replaced.
  if (R().resolvers.count(letter)) {
    throw engine::ArgumentError(std::string("An item with the same key has already been added. Key: ") + letter);
  }
  R().resolvers[letter] = Resolver{Field::Custom, std::move(resolver)};
  R().generation.fetch_add(1);
}

std::optional<std::string> PatternHelper::TryGetColor(LogType type) {
  if (const char* c = ColorOf(type)) return std::string(c);
  return std::nullopt;
}

// A custom resolver is returned as registered. A built-in field is wrapped in a one-segment
// pattern and sent through Run, so it gives the same text as within a full pattern.
std::optional<PatternFieldResolve> PatternHelper::TryGetResolver(char letter) {
  Resolver r;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    auto it = R().resolvers.find(letter);
    if (it == R().resolvers.end()) return std::nullopt;
    r = it->second;
  }
  if (r.field == Field::Custom) return r.custom;
  CompiledPattern::Segment seg;
  seg.field = r.field;
  // The segment is captured by value and the pattern is local to each call, so the function can
  // outlive this method and be called from several threads.
  return PatternFieldResolve([seg](const PatternFieldResolveContext& ctx) -> std::optional<std::string> {
    CompiledPattern p;
    p.segments_.push_back(seg);
    if (ctx.parameter) {
      p.segments_[0].has_parameter = true;
      p.segments_[0].text = *ctx.parameter;
      p.segments_[0].sub_second = IsSubSecond(*ctx.parameter);
    }
    std::string out;
    p.Run(out, ctx.logger, ctx.logType, ctx.message);
    return out;
  });
}

void PatternHelper::ResetForTests() {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().Fill();
  // Goes on counting and does not restart at 1, so patterns compiled before the reset are not
  // mistaken for current ones.
  R().generation.fetch_add(1);
}

}  // namespace VK::Log4Tarn

/*
 * Turns the text of one language file into a Collection, from CSV or from JSON. Both CSV paths
 * read the header for the language first, then add records to a new table until the text or the
 * table ends, and wrap the table last. The routine differs only in watching the clock and yielding
 * between records. Errors are thrown, so a caller gets a whole table or none.
 */
#include "l10n/decoder_impl.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

#include "l10n/csv_decoder.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection/serialization.h"

namespace ULocalization {

namespace {

// Text of white space alone gives an empty view; any other result points into the argument and
// must not outlive it.
std::string_view TrimWhite(std::string_view s) {
  constexpr std::string_view kWhite = " \t\n\v\f\r";
  const size_t b = s.find_first_not_of(kWhite);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(kWhite);
  return s.substr(b, e - b + 1);
}

// Made once and never freed; the registered reset empties the slot, which sends Now back to the
// steady clock.
DecoderImpl::Clock& ClockSlot() {
  static DecoderImpl::Clock& clock = *[] {
    auto* c = new DecoderImpl::Clock();
    engine::RegisterReset([c] { *c = nullptr; });
    return c;
  }();
  return clock;
}

// The header record: its (name, value) pairs; the table's language.
std::string ReadHeader(CSVDecoder& decoder, std::vector<std::string>& words) {
  std::vector<std::pair<std::string, std::string>> header;
  if (decoder.ReadLineNoAlloc(words)) {
    // Takes whole pairs only: with five cells, k runs over 0 and 1 and the fifth cell is ignored.
    for (size_t k = 0; k < words.size() / 2; ++k) {
      const std::string& name = words[2 * k];
      if (TrimWhite(name).empty()) break;
      for (const auto& entry : header) {
        if (entry.first == name) throw engine::Exception("duplicate key:" + name);
      }
      header.emplace_back(name, words[2 * k + 1]);
    }
  }
  // Names are compared untrimmed, so " language" with a leading space does not count. A text
  // without any record also ends in the error below.
  for (auto& entry : header) {
    if (entry.first == "language") return std::move(entry.second);
  }
  throw engine::Exception("language mush be set in localize files!");
}

// Adds one record; false when its empty key ends the table.
bool AddRecord(StringTable& table, std::vector<std::string>& words) {
  // A view into words[0], so words must stay unchanged until the key has been copied. The first
  // cell exists because DecodeFields gives at least one field, even for an empty line.
  const std::string_view key = TrimWhite(words[0]);
  if (key.empty()) return false;
  if (table.Contains(key)) throw engine::Exception("duplicate key:" + std::string(key));
  if (words.size() < 2) throw engine::Exception("No Value found for key = " + std::string(key));
  table.TryAdd(std::string(key), words[1]);  // a copy of exact size; words[1] keeps its buffer
  return true;
}

}  // namespace

void DecoderImpl::SetClock(Clock clock) { ClockSlot() = std::move(clock); }

double DecoderImpl::Now() {
  if (const Clock& c = ClockSlot()) return c();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<Collection> DecoderImpl::CSVDecode(std::string_view content) {
  CSVDecoder decoder{std::string(content)};
  std::vector<std::string> words;
  std::string language = ReadHeader(decoder, words);
  auto table = std::make_shared<StringTable>();
  while (decoder.ReadLineNoAlloc(words)) {
    if (!AddRecord(*table, words)) break;
  }
  auto collection = std::make_shared<Collection>(std::move(table));
  collection->language = std::move(language);
  return collection;
}

// The text and callbacks are taken by value because the routine lives on after the call that made
// it.
engine::Routine DecoderImpl::CSVDecodeAsync(std::string content, ProgressCallback onProgress, DoneCallback onDone) {
  double step_start = Now();
  CSVDecoder decoder{std::move(content)};
  std::vector<std::string> words;
  std::string language = ReadHeader(decoder, words);
  auto table = std::make_shared<StringTable>();
  while (decoder.ReadLineNoAlloc(words)) {
    if (!AddRecord(*table, words)) break;
    // Checked after each record, so a step can overrun by one record: started at 10.00 s, it goes
    // on at 10.03 and yields at 10.06. A table that finishes within one step reports no progress.
    if (Now() - step_start >= kStepSeconds) {
      co_await engine::NextFrame();
      if (onProgress) onProgress(decoder.progress());
      // Restarted after the callback, so the wait and the callback's own time do not count against
      // the step.
      step_start = Now();
    }
  }
  auto collection = std::make_shared<Collection>(std::move(table));
  collection->language = std::move(language);
  if (onDone) onDone(std::move(collection));
}

std::shared_ptr<Collection> DecoderImpl::JsonDecode(std::string_view content) {
  // Read through the capped parse: a table nested past the house depth cap is
  // refused before anything walks it.
  // The parser keeps the last of two equal member names; the table refuses them.
  std::unordered_set<std::string> seen;
  const nlohmann::ordered_json::parser_callback_t check = [&seen](int depth, nlohmann::ordered_json::parse_event_t event,
                                                                   nlohmann::ordered_json& parsed) {
    // Depth 1 is a member of the outermost object; equal names inside nested objects are left
    // alone.
    if (depth == 1 && event == nlohmann::ordered_json::parse_event_t::key) {
      const std::string& name = parsed.get_ref<const std::string&>();
      if (name != "language" && name != "moduleName" && !seen.insert(name).second)
        throw engine::Exception("duplicate key:" + name);
    }
    return true;
  };
  const nlohmann::ordered_json doc = engine::serial::ParseOrderedJson(content, check);
  if (doc.is_discarded()) throw engine::FormatError("a localize file is not valid JSON");
  if (!doc.is_object()) throw engine::Exception("a localize file must hold one JSON object");
  auto table = std::make_shared<StringTable>();
  // The collection shares this table, so the strings added below show up in it.
  auto collection = std::make_shared<Collection>(table);
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) continue;
    const std::string& name = it.key();
    if (name == "language") {
      collection->language = it.value().get<std::string>();
    } else if (name == "moduleName") {
      collection->moduleName = it.value().get<std::string>();
    } else if (!table->TryAdd(name, it.value().get<std::string>())) {
      throw engine::Exception("duplicate key:" + name);
    }
  }
  return collection;
}

}  // namespace ULocalization

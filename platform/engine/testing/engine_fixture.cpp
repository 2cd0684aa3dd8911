/*
 * Gives a test its own Engine over a fresh temporary directory, and lets it drive frames, use
 * files and check the console log. SetUp makes the folders and config_, then MakeEngine builds the
 * engine. Relaunch repeats only the second step, so files written earlier are still there.
 * TearDown and Relaunch both look for unexpected exceptions while the old engine and its console
 * still exist.
 */
#include "platform/engine/testing/engine_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::testing {

namespace fs = std::filesystem;

void EngineFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "engine-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer
  // rather than the string's constant data.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  ASSERT_NE(mkdtemp(buf.data()), nullptr) << "cannot make a scratch folder";
  root_ = buf.data();
  config_ = EngineConfig();
  config_.persistent_data_path = root_ + "/persistent";
  config_.streaming_assets_path = root_ + "/streaming";
  config_.resources_path = root_ + "/resources";
  config_.temporary_cache_path = root_ + "/cache";
  for (auto* p : {&config_.persistent_data_path, &config_.streaming_assets_path, &config_.resources_path,
                  &config_.temporary_cache_path}) {
    fs::create_directories(*p);
  }
  // Runs after the default folders exist, so a subclass can already fill them; a path it replaces
  // here is not created.
  Configure(config_);
  MakeEngine();
}

void EngineFixture::MakeEngine() {
  engine_ = std::make_unique<Engine>(config_);
  // Called for the engine made by Relaunch as well, not just for the first one.
  BeforeStart();
  if (StartEngine()) engine_->Start(FirstScene());
}

void EngineFixture::CheckExceptions() {
  // The engine is null when SetUp stopped at its assertion, since gtest still calls TearDown then.
  if (!engine_ || allow_exceptions_) return;
  for (const LogEntry& e : engine_->Console().Entries()) {
    if (e.type != LogType::Exception) continue;
    bool expected = false;
    for (const auto& s : expected_exceptions_) {
      if (e.text.find(s) != std::string::npos) expected = true;
    }
    EXPECT_TRUE(expected) << "the engine logged an unexpected exception: " << e.text
                          << "\n(ExpectLog(LogType::Exception, ...) if the test means it)";
  }
}

void EngineFixture::TearDown() {
  CheckExceptions();
  // The engine goes before its folders, so its destructor still finds them.
  engine_.reset();
  if (!root_.empty()) {
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

void EngineFixture::Tick(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Tick(dt);
}

void EngineFixture::TickSeconds(float seconds, float dt) {
  // Written as a negated comparison so that NaN is caught too; infinity needs the second test.
  if (!(dt > 0.0f) || !std::isfinite(dt)) dt = kFrame;  // a frame of no time would never get there
  double elapsed = 0.0;
  // The margin absorbs float rounding. With dt 0.01f, 100 frames add up to about 0.99999998, and
  // without it one second would take a 101st frame.
  while (elapsed + 1e-6 < seconds) {
    engine_->Tick(dt);
    elapsed += dt;
  }
}

bool EngineFixture::TickUntil(const std::function<bool()>& pred, int max_frames, float dt) {
  return engine_->TickUntil(pred, max_frames, dt);
}

void EngineFixture::Relaunch() {
  CheckExceptions();
  // Reset first, because assigning the new engine directly would construct it while the old one
  // was still alive.
  engine_.reset();
  MakeEngine();
}

std::string EngineFixture::PersistentPath(const std::string& relative) const {
  return config_.persistent_data_path + "/" + relative;
}
std::string EngineFixture::ResourcePath(const std::string& relative) const {
  return config_.resources_path + "/" + relative;
}
std::string EngineFixture::StreamingPath(const std::string& relative) const {
  return config_.streaming_assets_path + "/" + relative;
}

void EngineFixture::WriteFile(const std::string& path, const std::string& content) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string EngineFixture::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<LogEntry> EngineFixture::Logs() const { return engine_->Console().Entries(); }

void EngineFixture::ClearLogs() { engine_->Console().ClearEntries(); }

int EngineFixture::CountLogs(LogType type, const std::string& substring) const {
  int n = 0;
  for (const LogEntry& e : engine_->Console().Entries()) {
    if (e.type == type && e.text.find(substring) != std::string::npos) ++n;
  }
  return n;
}

void EngineFixture::ExpectLog(LogType type, const std::string& substring) {
  // Matching is by substring, so one call covers all exception entries containing it, later ones
  // included. The count below looks only at what is logged already, so call this after the event.
  if (type == LogType::Exception) expected_exceptions_.push_back(substring);
  EXPECT_GT(CountLogs(type, substring), 0) << "no " << LogTypeName(type) << " log containing \"" << substring
                                           << "\"";
}

void EngineFixture::ExpectNoLog(LogType type, const std::string& substring) {
  EXPECT_EQ(CountLogs(type, substring), 0) << "unexpected " << LogTypeName(type) << " log containing \""
                                           << substring << "\"";
}

}  // namespace engine::testing

#pragma once
// A gtest fixture with a started Engine on scratch folders, frame helpers and
// log expectations.
//
//   class MyTest : public engine::testing::EngineFixture {};
//   TEST_F(MyTest, Works) {
//     auto* o = engine::SceneObject::Create("A");
//     Tick(3);
//     ExpectLog(engine::LogType::Warning, "careful");
//   }
//
// The folders (persistent, streaming, resources, cache) live in a fresh temp
// directory removed at TearDown. An exception-kind log entry that no
// ExpectLog matched fails the test at TearDown (turn off with
// AllowUnexpectedExceptions()).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/diagnostics/log_console.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_config.h"

namespace engine::testing {

class EngineFixture : public ::testing::Test {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Hooks for subclasses: adjust the configuration, act before Start.
  virtual void Configure(EngineConfig& /*config*/) {}
  virtual void BeforeStart() {}
  // The name of the first scene.
  virtual std::string FirstScene() const { return "Main"; }
  // Whether SetUp starts the engine (otherwise the first Tick does).
  virtual bool StartEngine() const { return true; }

  // Helpers are public so that tables of cases (lambdas) can use them.
 public:
  Engine& engine() { return *engine_; }
  const EngineConfig& config() const { return config_; }

  void Tick(int frames = 1, float dt = kFrame);
  // Ticks frames of `dt` until `seconds` of real time have passed (a `dt` of 0 or less ticks kFrame).
  void TickSeconds(float seconds, float dt = kFrame);
  bool TickUntil(const std::function<bool()>& pred, int max_frames = 600, float dt = kFrame);

  // Destroys the Engine and makes a new one on the same folders (a relaunch).
  void Relaunch();

  std::string TempDir() const { return root_; }
  // A path below the persistent data / resources / streaming folder.
  std::string PersistentPath(const std::string& relative) const;
  std::string ResourcePath(const std::string& relative) const;
  std::string StreamingPath(const std::string& relative) const;
  // Writes a file (creating folders), for resources and fixtures.
  static void WriteFile(const std::string& path, const std::string& content);
  static std::string ReadFile(const std::string& path);

  // ---- logs ----
  std::vector<LogEntry> Logs() const;
  void ClearLogs();
  // Entries of this kind whose text contains `substring`.
  int CountLogs(LogType type, const std::string& substring) const;
  // Expects such an entry to have been logged (and marks exceptions as expected).
  void ExpectLog(LogType type, const std::string& substring);
  void ExpectNoLog(LogType type, const std::string& substring = "");
  void AllowUnexpectedExceptions() { allow_exceptions_ = true; }

 private:
  void MakeEngine();
  void CheckExceptions();

  std::string root_;
  EngineConfig config_;
  std::unique_ptr<Engine> engine_;
  std::vector<std::string> expected_exceptions_;
  bool allow_exceptions_ = false;
};

}  // namespace engine::testing

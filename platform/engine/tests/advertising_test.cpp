/*
 * Checks the advertising identifier request in its outcomes: answered a frame later, refused at
 * once, or accepted and never answered. The fixture's config supplies the default answer,
 * Advertising::Configure replaces it while the engine runs, and a relaunch brings the config back.
 * Ticks drive the delivery, so a test must tick before it looks for an answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/app/advertising.h"
#include "platform/engine/testing/engine_fixture.h"

namespace {

using engine::Advertising;

struct Answer {
  std::string id;
  bool tracking = false;
  std::string error;
};

class AdvertisingTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& c) override {
    c.advertising_id = "from-config";
    c.advertising_tracking_enabled = false;
  }
  // Requests and records the answer; the request's own result in `asked`.
  std::optional<Answer>& Request(bool& asked) {
    // Clearing first keeps an earlier answer from passing for a new one. The returned reference is
    // to this same member, so a reference taken from one request also shows the result of later
    // ones.
    answer_.reset();
    asked = Advertising::RequestAdvertisingIdentifierAsync(
        [this](const std::string& id, bool tracking, const std::string& error) { answer_ = Answer{id, tracking, error}; });
    return answer_;
  }
  std::optional<Answer> answer_;
};

TEST_F(AdvertisingTest, TheConfiguredAnswerArrivesOnTheNextFrame) {
  bool asked = false;
  auto& answer = Request(asked);
  EXPECT_TRUE(asked);
  // The callback must not run inside the request itself, only during a tick.
  EXPECT_FALSE(answer.has_value());
  Tick();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->id, "from-config");
  EXPECT_FALSE(answer->tracking);
  EXPECT_EQ(answer->error, "");
  EXPECT_EQ(Advertising::RequestCount(), 1);
}

TEST_F(AdvertisingTest, TestsOverrideTheAnswerUntilTheNextEngine) {
  bool asked = false;
  Advertising::Configure({Advertising::Mode::Answer, "", true, "limited"});
  auto& answer = Request(asked);
  Tick();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error, "limited");

  Advertising::Configure({Advertising::Mode::CannotAsk, "x", true, ""});
  Request(asked);
  EXPECT_FALSE(asked);
  // Several frames are run so that a late answer would show up too, not just one on the next
  // frame.
  Tick(3);
  EXPECT_FALSE(answer.has_value());

  Advertising::Configure({Advertising::Mode::NeverAnswer, "x", true, ""});
  Request(asked);
  EXPECT_TRUE(asked);
  Tick(3);
  EXPECT_FALSE(answer.has_value());
  // The answered and the never answered request count; the refused one between them does not.
  EXPECT_EQ(Advertising::RequestCount(), 2);

  Relaunch();
  EXPECT_EQ(Advertising::Current().advertising_id, "from-config");
  EXPECT_EQ(Advertising::RequestCount(), 0);
}

class AdvertisingCannotAskTest : public engine::testing::EngineFixture {
 protected:
  void Configure(engine::EngineConfig& c) override { c.advertising_id_can_ask = false; }
};

TEST_F(AdvertisingCannotAskTest, TheConfigCanSayThePlatformCannotAsk) {
  EXPECT_FALSE(Advertising::RequestAdvertisingIdentifierAsync([](const std::string&, bool, const std::string&) {
    ADD_FAILURE() << "no answer expected";
  }));
  Tick();
}

TEST(AdvertisingWithoutEngineTest, CannotAsk) {
  EXPECT_EQ(Advertising::Current().mode, Advertising::Mode::CannotAsk);
  // A plain TEST starts no engine fixture. The refusal comes back as false, even with a null
  // callback.
  EXPECT_FALSE(Advertising::RequestAdvertisingIdentifierAsync(nullptr));
}

}  // namespace

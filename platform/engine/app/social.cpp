/*
 * Keeps one shared slot for the social platform and fills it on demand. SetActive stores a
 * platform; Active hands it out, or first creates a NoPlatform, whose one user is never
 * authenticated. A reset empties the slot, so the next Active call starts again from that default.
 */
#include "platform/engine/app/social.h"

#include <utility>

#include "platform/engine/engine.h"

namespace engine {

namespace {

class NoUser final : public ILocalUser {
 public:
  std::string id() const override { return "0"; }
  std::string userName() const override { return {}; }
  bool authenticated() const override { return false; }
};

class NoPlatform final : public ISocialPlatform {
 public:
  std::shared_ptr<ILocalUser> localUser() override { return user_; }
  void Authenticate(AuthenticateCallback callback) override {
    if (callback) callback(false, "Authentication is not supported on this platform");
  }

 private:
  std::shared_ptr<ILocalUser> user_ = std::make_shared<NoUser>();
};

std::shared_ptr<ISocialPlatform>& Slot() {
  static auto* slot = [] {
    auto* s = new std::shared_ptr<ISocialPlatform>();
    // The slot is allocated once and never freed, so the pointer this callback captures stays
    // valid.
    RegisterReset([s] { s->reset(); });
    return s;
  }();
  return *slot;
}

}  // namespace

std::shared_ptr<ISocialPlatform> Social::Active() {
  auto& slot = Slot();
  if (!slot) slot = std::make_shared<NoPlatform>();
  return slot;
}

void Social::SetActive(std::shared_ptr<ISocialPlatform> platform) { Slot() = std::move(platform); }

}  // namespace engine

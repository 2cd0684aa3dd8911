#pragma once
// The engine's social interface: the active social platform and its local
// user, who signs in through Authenticate. Without a platform set, the default
// one answers every sign-in with failure. Reset when an Engine is made or
// destroyed. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/base/value.h"

namespace engine {

class ILocalUser : public HostObject {
 public:
  virtual std::string id() const = 0;
  virtual std::string userName() const = 0;
  virtual bool authenticated() const = 0;
};

class ISocialPlatform {
 public:
  using AuthenticateCallback = std::function<void(bool success, const std::string& error)>;
  virtual ~ISocialPlatform() = default;
  virtual std::shared_ptr<ILocalUser> localUser() = 0;
  // Signs the local user in; the answer comes later on the main thread.
  virtual void Authenticate(AuthenticateCallback callback) = 0;
};

class Social {
 public:
  static std::shared_ptr<ISocialPlatform> Active();
  static void SetActive(std::shared_ptr<ISocialPlatform> platform);
  static std::shared_ptr<ILocalUser> localUser() { return Active()->localUser(); }
};

}  // namespace engine

#pragma once
// LuaSvr: the machine server, one VM and its start-up. Init binds a list of
// binders into the VM over several frames (a routine on the host behaviour),
// reports progress in whole percent after each frame's slice and calls the
// completion callback once all are bound. The file loader is the one source
// of script files: `require` and DoFile ask it by name for the file's bytes.
//
// Destroying the server closes its VM: every reference into it turns inert.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/luabind/lua_api.h"
#include "platform/luabind/lua_vm.h"

namespace engine {
class Behaviour;
}

namespace luabind {

class LuaSvr {
 public:
  // Init option: also register the binding's native modules.
  static constexpr int kOpenNativeModules = 2;
  // Binders run per frame during Init.
  static constexpr int kBindersPerFrame = 32;

  using Binder = std::function<bool(lua_State*)>;
  // File name in, bytes out; nullopt when there is no such file. May throw.
  using FileLoader = std::function<std::optional<std::string>(const std::string& name)>;

  LuaSvr();
  ~LuaSvr();
  LuaSvr(const LuaSvr&) = delete;
  LuaSvr& operator=(const LuaSvr&) = delete;

  LuaVm& Vm() { return *vm_; }
  lua_State* L() const { return vm_->State(); }

  // Starts binding on a routine of `host` (the first slice runs inside this
  // call). `onProgress` gets whole percent (0 .. 100); either callback may be null.
  void Init(engine::Behaviour& host, std::vector<Binder> binders, std::function<void(int)> onProgress,
            std::function<void()> onComplete, int flags);
  bool IsInited() const;

  // Installs the loader behind `require` (after package.preload) and DoFile.
  void SetLoader(FileLoader loader);

  // Loads `name` through the loader and runs it; when the file defined a
  // global function `main`, calls it and gives its first result. Errors
  // (no file, compile or run errors) are reported through the log hook and
  // give false; `loaded` (when given) tells whether the file was found and compiled.
  bool DoFile(const std::string& name, engine::Value* result = nullptr, bool* loaded = nullptr);

  struct Shared;  // state the binding routine and the searcher share (internal)

 private:
  std::unique_ptr<LuaVm> vm_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace luabind

/*
 * Starts a VM and feeds it script files through a host loader. The constructor leaves a raw
 * pointer to the shared state in the registry, where the `require` searcher finds it, while the
 * binding routine holds the same state weakly. DoFile and the searcher both load through
 * LoadChunk, so chunk names and loader errors look alike.
 */
#include "platform/luabind/lua_server.h"

#include <exception>

#include "platform/engine/objects/component.h"
#include "platform/engine/routines/routine.h"
#include "platform/luabind/lua_log.h"
#include "platform/luabind/native_modules.h"

namespace luabind {

// A routine resumed after the server's end learns of it here: the weak pointer fails to lock, or
// `vm` reads null.
struct LuaSvr::Shared {
  LuaVm* vm = nullptr;  // null once the server is gone
  FileLoader loader;
  bool inited = false;
};

namespace {

// Its address serves as the registry key, so no string or number key can collide with it.
char g_shared_key;

LuaSvr::Shared* SharedOf(lua_State* L) {
  lua_pushlightuserdata(L, &g_shared_key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* s = static_cast<LuaSvr::Shared*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

// Loads `name` through the loader: 1 with the chunk pushed, 0 when the loader
// has no such file (nothing pushed), -1 with an error message pushed.
int LoadChunk(lua_State* L, LuaSvr::Shared* s, const char* name) noexcept {
  try {
    if (!s || !s->loader) return 0;
    std::optional<std::string> bytes = s->loader(name);
    if (!bytes) return 0;
    // The "@" marks the chunk name as a file name, so Lua's messages begin with "name:line:".
    const std::string chunk = std::string("@") + name;
    return luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) == 0 ? 1 : -1;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  } catch (...) {
    lua_pushstring(L, "file loader failed");
  }
  return -1;
}

// A package.loaders searcher over the host loader.
int Searcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const int r = LoadChunk(L, SharedOf(L), name);
  // lua_error does not return, so it is raised here, after LoadChunk's strings have been
  // destroyed.
  if (r < 0) return lua_error(L);
  if (r == 0) {
    // `require` adds a returned string to its "not found" message and goes on to the next
    // searcher.
    lua_pushfstring(L, "\n\tno file '%s' in the host loader", name);
    return 1;
  }
  return 1;
}

void InstallSearcher(lua_State* L) {
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    // Insert at position 2, right after package.preload.
    const int n = static_cast<int>(lua_objlen(L, -1));
    // Moves from the top down so that nothing is overwritten: with n = 4, 4 goes to 5, 3 to 4, 2
    // to 3.
    for (int i = n; i >= 2; --i) {
      lua_rawgeti(L, -1, i);
      lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, &Searcher);
    lua_rawseti(L, -2, 2);
  }
  lua_pop(L, 2);
}

// The parameters are taken by value because the coroutine frame must own them across frames.
engine::Routine BindRoutine(std::weak_ptr<LuaSvr::Shared> weak, std::vector<LuaSvr::Binder> binders,
                            std::function<void(int)> onProgress, std::function<void()> onComplete) {
  const size_t n = binders.size();
  size_t done = 0;
  int reported = -1;
  while (true) {
    auto s = weak.lock();
    if (!s || !s->vm) co_return;
    lua_State* L = s->vm->State();
    // A binder that throws still advances `done`. With 70 binders the slices are 32, 32 and 6,
    // reported as 45, 91 and 100 percent.
    for (size_t k = 0; k < static_cast<size_t>(LuaSvr::kBindersPerFrame) && done < n; ++k, ++done) {
      try {
        binders[done](L);
      } catch (const std::exception& e) {
        Log(kLogError, e.what());
      }
    }
    const int percent = n == 0 ? 100 : static_cast<int>(done * 100 / n);
    if (percent != reported && onProgress) onProgress(percent);
    reported = percent;
    if (done >= n) {
      s->inited = true;
      s.reset();
      if (onComplete) onComplete();
      co_return;
    }
    // The lock is dropped before suspending, so a waiting routine does not keep the state alive.
    s.reset();
    co_await engine::NextFrame();
  }
}

}  // namespace

LuaSvr::LuaSvr() : vm_(std::make_unique<LuaVm>()), shared_(std::make_shared<Shared>()) {
  shared_->vm = vm_.get();
  lua_State* L = vm_->State();
  lua_pushlightuserdata(L, &g_shared_key);
  lua_pushlightuserdata(L, shared_.get());
  lua_rawset(L, LUA_REGISTRYINDEX);
  InstallSearcher(L);
}

LuaSvr::~LuaSvr() {
  // Cleared before the VM closes; `shared_` itself outlives the close, so the registry's raw
  // pointer holds during finalisers.
  shared_->vm = nullptr;
  vm_.reset();
}

void LuaSvr::Init(engine::Behaviour& host, std::vector<Binder> binders, std::function<void(int)> onProgress,
                  std::function<void()> onComplete, int flags) {
  if (flags & kOpenNativeModules) OpenNativeModules(vm_->State());
  host.StartRoutine(BindRoutine(shared_, std::move(binders), std::move(onProgress), std::move(onComplete)));
}

bool LuaSvr::IsInited() const { return shared_->inited; }

void LuaSvr::SetLoader(FileLoader loader) { shared_->loader = std::move(loader); }

bool LuaSvr::DoFile(const std::string& name, engine::Value* result, bool* loaded) {
  lua_State* L = vm_->State();
  if (loaded) *loaded = false;
  const int top = lua_gettop(L);
  // The handler sits at top + 1, the position both lua_pcall calls name.
  vm_->PushErrorHandler();
  const int r = LoadChunk(L, shared_.get(), name.c_str());
  if (r == 0) {
    lua_settop(L, top);
    Log(kLogError, "Cannot open " + name + ": no such file");
    return false;
  }
  auto fail = [&] {
    const char* msg = lua_tostring(L, -1);
    Log(kLogError, msg ? msg : "(error object is not a string)");
    lua_settop(L, top);
    return false;
  };
  if (r < 0) return fail();
  if (loaded) *loaded = true;
  // The file defines `main` when the global is a function after it ran and it was cleared before.
  lua_getglobal(L, "main");
  const int previous = lua_gettop(L);
  lua_pushnil(L);
  lua_setglobal(L, "main");
  // The chunk lies just below the saved `main`, and lua_pcall consumes this copy.
  lua_pushvalue(L, previous - 1);
  if (lua_pcall(L, 0, 0, top + 1) != 0) {
    // Puts the earlier `main` back; setglobal pops the copy, which leaves the error message on top
    // for `fail`.
    lua_pushvalue(L, previous);
    lua_setglobal(L, "main");
    return fail();
  }
  lua_getglobal(L, "main");
  if (!lua_isfunction(L, -1)) {
    // The file set no `main`, so the earlier one returns; a value that is not a function stays as
    // the file left it.
    if (lua_isnil(L, -1)) {
      lua_pushvalue(L, previous);
      lua_setglobal(L, "main");
    }
    lua_settop(L, top);
    if (result) *result = engine::Value();
    return true;
  }
  if (lua_pcall(L, 0, 1, top + 1) != 0) return fail();
  if (result) *result = vm_->ToValue(-1);
  lua_settop(L, top);
  return true;
}

}  // namespace luabind

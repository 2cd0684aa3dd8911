#pragma once
// LuaCompBehaviour: a component that carries Lua tables and forwards the
// engine callbacks of its scene object to the tables' same-named functions,
// with the table as `self`. Each table keeps its own life-cycle flags, so a
// table sees "Awake" and "Start" once, "OnEnable"/"OnDisable" in pairs and
// "OnDestroy" once. A table's functions are looked up once per callback name
// (a missing field is remembered too); the walk runs over a pooled copy of the
// list, so tables attached or removed by a callback do not change that pass.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/base/value.h"
#include "platform/engine/objects/component.h"
#include "platform/luabind/lua_ref.h"

class LuaCompBehaviour : public engine::Behaviour {
 public:
  static constexpr const char* FUNC_AWAKE = "Awake";
  static constexpr const char* FUNC_ONENABLE = "OnEnable";
  static constexpr const char* FUNC_START = "Start";
  static constexpr const char* FUNC_ONDISABLE = "OnDisable";
  static constexpr const char* FUNC_ONDESTROY = "OnDestroy";
  static constexpr const char* FUNC_ONBECAME_VISIBLE = "OnBecameVisible";
  static constexpr const char* FUNC_ONBECAME_INVISIBLE = "OnBecameInvisible";
  static constexpr const char* FUNC_ONCOLLISIONENTER = "OnCollisionEnter";
  static constexpr const char* FUNC_ONCOLLISIONEXIT = "OnCollisionExit";
  static constexpr const char* FUNC_ONCOLLISIONENTER2D = "OnCollisionEnter2D";
  static constexpr const char* FUNC_ONCOLLISIONEXIT2D = "OnCollisionExit2D";
  static constexpr const char* FUNC_ONTRIGGER_ENTER = "OnTriggerEnter";
  static constexpr const char* FUNC_ONTRIGGER_EXIT = "OnTriggerExit";
  static constexpr const char* FUNC_ONTRIGGER_ENTER2D = "OnTriggerEnter2D";
  static constexpr const char* FUNC_ONTRIGGER_EXIT2D = "OnTriggerExit2D";
  static constexpr const char* FUNC_ONAPPLICATION_PAUSE = "OnApplicationPause";
  static constexpr const char* FUNC_ONPARTICLESYSTEM_STOPPED = "OnParticleSystemStopped";

  // The callbacks by index (the names above, in this order).
  enum Callback : uint8_t {
    kAwake, kOnEnable, kStart, kOnDisable, kOnDestroy, kOnBecameVisible, kOnBecameInvisible,
    kOnCollisionEnter, kOnCollisionExit, kOnCollisionEnter2D, kOnCollisionExit2D, kOnTriggerEnter,
    kOnTriggerExit, kOnTriggerEnter2D, kOnTriggerExit2D, kOnApplicationPause, kOnParticleSystemStopped,
    kCallbackCount
  };
  static const char* CallbackName(Callback c);

  class LuaCompObject {
   public:
    LuaCompObject(std::shared_ptr<luabind::LuaValueRef> table, std::string debugName);
    // One callback without argument, with the life-cycle guards.
    void Call(Callback name);
    // One callback with an argument (pushed by `push` onto the VM's stack); no guards.
    template <class Push>
    void CallWith(Callback name, Push&& push);
    void Rebind(std::shared_ptr<luabind::LuaValueRef> table);
    // The table's `__name` when it is a string, else "" (cached).
    const std::string& Name();

    std::shared_ptr<luabind::LuaValueRef> luatable;
    std::string _debugName;
    bool _enabled = false;
    bool awaked = false;
    bool _destroyed = false;
    bool _started = false;

   private:
    // Pushes the cached function of `name`; false (nothing pushed) when the table has none.
    bool PushFunction(Callback name);
    // Calls the function and table pushed below `nargs` arguments.
    void Invoke(int nargs);

    std::array<luabind::LuaRef, kCallbackCount> _luaCallbacks;
    std::array<bool, kCallbackCount> _looked{};
    std::optional<std::string> _name;
  };

  // Attaches / detaches a table ("LuaObject is null" for a null one).
  void _AddLuaTable(const engine::Value& table);
  void __RemoveLuaTable(const engine::Value& table);
  // The `__name` of every table, each followed by ":", in attach order.
  const std::string& tableName();
  std::vector<engine::Value> luaObjects() const;
  size_t TableCount() const { return _luaTables.size(); }

  // Forwards a callback without argument to every table.
  void Forward(Callback name);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnBecameVisible() override;
  void OnBecameInvisible() override;
  void OnParticleSystemStopped() override;
  void OnCollisionEnter(const std::shared_ptr<engine::Collision>& collision) override;
  void OnCollisionExit(const std::shared_ptr<engine::Collision>& collision) override;
  void OnCollisionEnter2D(const std::shared_ptr<engine::Collision2D>& collision) override;
  void OnCollisionExit2D(const std::shared_ptr<engine::Collision2D>& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D* other) override;
  void OnApplicationPause(bool paused) override;

 private:
  template <class Push>
  void ForwardWith(Callback name, Push&& push);
  static std::shared_ptr<luabind::LuaValueRef> TableOf(const engine::Value& table);

  std::vector<std::shared_ptr<LuaCompObject>> _luaTables;
  std::optional<std::string> _tableName;
  bool _started = false;
};

// Lua to host calls through the binding (registered members, typed stack
// thunks, overload choice, type checks) beside raw lua_CFunctions doing the
// same work, and host to Lua through one callback adapter beside a raw
// protected call. Each benchmark iteration runs a Lua loop of kCalls calls;
// the counters give ns and allocations per call. The function called is a
// local of the loop on both sides, so a row times the call alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bench/support/alloc_counter.h"
#include "platform/engine/reflection/type_builder.h"
#include "platform/luabind/lua_ref.h"
#include "platform/luabind/lua_vm.h"

namespace {

constexpr int kCalls = 1000;

class Node : public engine::HostObject {
 public:
  double value = 1.5;
  int id = 0;
  double Scale(double k) { return value * k; }
  int Pick(int a) { return a; }
  int Pick(int a, int b) { return a + b; }
  int Pick(Node* other) { return other ? other->id : -1; }
  int Link(Node* other) { return other ? other->id + id : id; }
  static int Sum(int a, int b) { return a + b; }
  // Reads its text argument: a view of the script's bytes for the call.
  static int Weigh(std::string_view text) {
    int w = static_cast<int>(text.size());
    if (!text.empty()) w += static_cast<unsigned char>(text.back());
    return w;
  }
  // A text result of 40 bytes (not a small string).
  static const std::string& Label(int i) {
    static const std::string labels[2] = {"label-0-of-the-benchmark-node-forty-byte", "label-1-of-the-benchmark-node-forty-byte"};
    return labels[i & 1];
  }
};

void RegisterNode() {
  engine::TypeBuilder<Node>("Bench.Node")
      .Constructor<>()
      .StaticMethod("Sum", &Node::Sum)
      .StaticMethod("Weigh", &Node::Weigh)
      .StaticMethod("Label", &Node::Label)
      .Method("Scale", &Node::Scale)
      .Method<int(int)>("Pick", &Node::Pick)
      .Method<int(int, int)>("Pick", &Node::Pick)
      .Method<int(Node*)>("Pick", &Node::Pick)
      .Method("Link", &Node::Link)
      .Field("value", &Node::value)
      .Done();
}

// ---- the raw functions: the same work with the bare C interface ----

int g_raw_meta = LUA_NOREF;

// The node of a raw userdata, its metatable checked (as a careful raw binding does).
Node* RawSelf(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TUSERDATA || !lua_getmetatable(L, i)) luaL_typerror(L, i, "Node");
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_raw_meta);
  const bool ok = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!ok) luaL_typerror(L, i, "Node");
  return *static_cast<Node**>(lua_touserdata(L, i));
}

int RawSum(lua_State* L) {
  const int a = static_cast<int>(luaL_checknumber(L, 1));
  const int b = static_cast<int>(luaL_checknumber(L, 2));
  lua_pushnumber(L, Node::Sum(a, b));
  return 1;
}
// The same static function checked as carefully as the binding promises:
// exactly two arguments, each a number (not a numeric string), whole and in
// the int range.
int CheckedInt(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TNUMBER) luaL_typerror(L, i, "number");
  const lua_Number d = lua_tonumber(L, i);
  if (!(d >= -2147483648.0 && d <= 2147483647.0) || static_cast<lua_Number>(static_cast<int>(d)) != d)
    luaL_argerror(L, i, "integer expected");
  return static_cast<int>(d);
}
int RawSumChecked(lua_State* L) {
  if (lua_gettop(L) != 2) luaL_error(L, "two arguments expected");
  const int a = CheckedInt(L, 1);
  const int b = CheckedInt(L, 2);
  lua_pushnumber(L, Node::Sum(a, b));
  return 1;
}
// The binding's text parameter: exactly one argument, a string (not a number) or nil as "".
int RawWeigh(lua_State* L) {
  if (lua_gettop(L) != 1) luaL_error(L, "one argument expected");
  std::string_view text;
  const int t = lua_type(L, 1);
  if (t == LUA_TSTRING) {
    size_t len = 0;
    const char* p = lua_tolstring(L, 1, &len);
    text = std::string_view(p, len);
  } else if (t != LUA_TNIL) {
    luaL_typerror(L, 1, "string");
  }
  lua_pushnumber(L, Node::Weigh(text));
  return 1;
}
int RawLabel(lua_State* L) {
  if (lua_gettop(L) != 1) luaL_error(L, "one argument expected");
  const std::string& label = Node::Label(CheckedInt(L, 1));
  lua_pushlstring(L, label.data(), label.size());
  return 1;
}
int RawScale(lua_State* L) {
  Node* n = RawSelf(L, 1);
  lua_pushnumber(L, n->Scale(luaL_checknumber(L, 2)));
  return 1;
}
int RawPick(lua_State* L) {
  Node* n = RawSelf(L, 1);
  const int top = lua_gettop(L);
  if (top == 2 && lua_type(L, 2) == LUA_TNUMBER) {
    lua_pushnumber(L, n->Pick(static_cast<int>(lua_tonumber(L, 2))));
  } else if (top == 3 && lua_type(L, 2) == LUA_TNUMBER && lua_type(L, 3) == LUA_TNUMBER) {
    lua_pushnumber(L, n->Pick(static_cast<int>(lua_tonumber(L, 2)), static_cast<int>(lua_tonumber(L, 3))));
  } else if (top == 2) {
    lua_pushnumber(L, n->Pick(RawSelf(L, 2)));
  } else {
    return luaL_error(L, "No matched override function Pick to call");
  }
  return 1;
}
int RawLink(lua_State* L) {
  Node* n = RawSelf(L, 1);
  lua_pushnumber(L, n->Link(RawSelf(L, 2)));
  return 1;
}
int g_raw_prop_meta = LUA_NOREF;

// __index of the property-reading raw object: checks its metatable, compares the key.
int RawIndex(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_raw_prop_meta);
  if (!lua_rawequal(L, -1, -2)) return luaL_typerror(L, 1, "Node");
  lua_pop(L, 2);
  Node* n = *static_cast<Node**>(lua_touserdata(L, 1));
  size_t len = 0;
  const char* k = lua_tolstring(L, 2, &len);
  if (k && len == 5 && std::char_traits<char>::compare(k, "value", 5) == 0) {
    lua_pushnumber(L, n->value);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

void PushRawNode(lua_State* L, Node* n) {
  *static_cast<Node**>(lua_newuserdata(L, sizeof(Node*))) = n;
  lua_rawgeti(L, LUA_REGISTRYINDEX, g_raw_meta);
  lua_setmetatable(L, -2);
}

// One VM with both forms: Bench.Node (bound) and Raw (raw functions).
struct BenchVm {
  BenchVm() {
    RegisterNode();
    vm.BindType(*engine::TypeRegistry::FindByScriptName("Bench.Node"));
    lua_State* L = vm.State();
    lua_newtable(L);
    lua_pushvalue(L, -1);
    g_raw_meta = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_pushcfunction(L, &RawScale);
    lua_setfield(L, -2, "Scale");
    lua_pushcfunction(L, &RawPick);
    lua_setfield(L, -2, "Pick");
    lua_pushcfunction(L, &RawLink);
    lua_setfield(L, -2, "Link");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, &RawIndex);
    lua_setfield(L, -2, "__index");
    g_raw_prop_meta = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, &RawSum);
    lua_setfield(L, -2, "Sum");
    lua_pushcfunction(L, &RawSumChecked);
    lua_setfield(L, -2, "SumChecked");
    lua_pushcfunction(L, &RawWeigh);
    lua_setfield(L, -2, "Weigh");
    lua_pushcfunction(L, &RawLabel);
    lua_setfield(L, -2, "Label");
    lua_setfield(L, -2, "Node");
    lua_setglobal(L, "Raw");
    a->id = 1;
    b->id = 2;
    vm.PushHost(a);
    lua_setglobal(L, "a");
    vm.PushHost(b);
    lua_setglobal(L, "b");
    PushRawNode(L, a.get());
    lua_setglobal(L, "ra");
    PushRawNode(L, b.get());
    lua_setglobal(L, "rb");
    *static_cast<Node**>(lua_newuserdata(L, sizeof(Node*))) = a.get();
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_raw_prop_meta);
    lua_setmetatable(L, -2);
    lua_setglobal(L, "rp");
  }
  luabind::LuaVm vm;
  std::shared_ptr<Node> a = std::make_shared<Node>();
  std::shared_ptr<Node> b = std::make_shared<Node>();
};

BenchVm& Vm() {
  static BenchVm* v = new BenchVm();
  return *v;
}

// Runs `body` (using i) kCalls times per iteration inside one Lua loop, after
// `locals` (the function, object and arguments the body uses, looked up once).
void RunLoop(benchmark::State& state, const std::string& locals, const std::string& body) {
  lua_State* L = Vm().vm.State();
  const std::string code =
      "return function(n) " + locals + " local s = 0 for i = 1, n do " + body + " end return s end";
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
    return;
  }
  const int fn = lua_gettop(L);
  bench::AllocationScope allocs;
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_pushnumber(L, kCalls);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  const double calls = static_cast<double>(state.iterations()) * kCalls;
  state.counters["ns/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs/call"] = static_cast<double>(allocs.Count()) / calls;
  lua_settop(L, fn - 1);
}

const std::string kShort = "local t = 'shorttxt'";                                  // 8 bytes
const std::string kLong = "local t = 'a-text-argument-of-forty-bytes-for-the-bench'";  // 40 bytes

void BM_Static_Raw(benchmark::State& s) { RunLoop(s, "local f = Raw.Node.Sum", "s = s + f(i, 2)"); }
void BM_Static_RawChecked(benchmark::State& s) { RunLoop(s, "local f = Raw.Node.SumChecked", "s = s + f(i, 2)"); }
void BM_Static_Bound(benchmark::State& s) { RunLoop(s, "local f = Bench.Node.Sum", "s = s + f(i, 2)"); }
void BM_StringArg8_Raw(benchmark::State& s) { RunLoop(s, kShort + " local f = Raw.Node.Weigh", "s = s + f(t)"); }
void BM_StringArg8_Bound(benchmark::State& s) { RunLoop(s, kShort + " local f = Bench.Node.Weigh", "s = s + f(t)"); }
void BM_StringArg40_Raw(benchmark::State& s) { RunLoop(s, kLong + " local f = Raw.Node.Weigh", "s = s + f(t)"); }
void BM_StringArg40_Bound(benchmark::State& s) { RunLoop(s, kLong + " local f = Bench.Node.Weigh", "s = s + f(t)"); }
void BM_StringResult_Raw(benchmark::State& s) { RunLoop(s, "local f = Raw.Node.Label", "s = s + #f(i)"); }
void BM_StringResult_Bound(benchmark::State& s) { RunLoop(s, "local f = Bench.Node.Label", "s = s + #f(i)"); }
void BM_Method_Raw(benchmark::State& s) { RunLoop(s, "local o = ra local f = o.Scale", "s = s + f(o, i)"); }
void BM_Method_Bound(benchmark::State& s) { RunLoop(s, "local o = a local f = o.Scale", "s = s + f(o, i)"); }
void BM_ObjectArg_Raw(benchmark::State& s) { RunLoop(s, "local o, p = ra, rb local f = o.Link", "s = s + f(o, p)"); }
void BM_ObjectArg_Bound(benchmark::State& s) { RunLoop(s, "local o, p = a, b local f = o.Link", "s = s + f(o, p)"); }
void BM_Property_Raw(benchmark::State& s) { RunLoop(s, "local o = rp", "s = s + o.value"); }
void BM_Property_Bound(benchmark::State& s) { RunLoop(s, "local o = a", "s = s + o.value"); }
void BM_Overload3_Raw(benchmark::State& s) {
  RunLoop(s, "local o, p = ra, rb local f = o.Pick", "s = s + f(o, i, 2) + f(o, p)");
}
void BM_Overload3_Bound(benchmark::State& s) {
  RunLoop(s, "local o, p = a, b local f = o.Pick", "s = s + f(o, i, 2) + f(o, p)");
}
BENCHMARK(BM_Static_Raw);
BENCHMARK(BM_Static_RawChecked);
BENCHMARK(BM_Static_Bound);
BENCHMARK(BM_StringArg8_Raw);
BENCHMARK(BM_StringArg8_Bound);
BENCHMARK(BM_StringArg40_Raw);
BENCHMARK(BM_StringArg40_Bound);
BENCHMARK(BM_StringResult_Raw);
BENCHMARK(BM_StringResult_Bound);
BENCHMARK(BM_Method_Raw);
BENCHMARK(BM_Method_Bound);
BENCHMARK(BM_ObjectArg_Raw);
BENCHMARK(BM_ObjectArg_Bound);
BENCHMARK(BM_Property_Raw);
BENCHMARK(BM_Property_Bound);
BENCHMARK(BM_Overload3_Raw);
BENCHMARK(BM_Overload3_Bound);

// Host to Lua: a callback of shape int(int) through the adapter, and raw.
void HostToLua(benchmark::State& state, bool raw) {
  lua_State* L = Vm().vm.State();
  luaL_dostring(L, "function twice(x) return x * 2 end");
  lua_getglobal(L, "twice");
  const int fn = lua_gettop(L);
  std::function<int(int)> cb = engine::reflection::CallbackShape<std::function<int(int)>>::Make(Vm().vm.FunctionAt(fn));
  bench::AllocationScope allocs;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      if (raw) {
        // The same protected call with the error handler, by hand.
        const int h = lua_gettop(L) + 1;
        Vm().vm.PushErrorHandler();
        lua_pushvalue(L, fn);
        lua_pushnumber(L, i);
        lua_pcall(L, 1, 1, h);
        if (lua_type(L, -1) == LUA_TNUMBER) sum += static_cast<int>(lua_tonumber(L, -1));
        lua_settop(L, h - 1);
      } else {
        sum += cb(i);
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  const double calls = static_cast<double>(state.iterations()) * kCalls;
  state.counters["ns/call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs/call"] = static_cast<double>(allocs.Count()) / calls;
  lua_settop(L, fn - 1);
}
void BM_HostToLua_Raw(benchmark::State& s) { HostToLua(s, true); }
void BM_HostToLua_Adapter(benchmark::State& s) { HostToLua(s, false); }
BENCHMARK(BM_HostToLua_Raw);
BENCHMARK(BM_HostToLua_Adapter);

}  // namespace

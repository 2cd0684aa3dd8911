#include "platform/luabind/native_modules.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// The functions below are called by Lua directly: they hold no C++ objects
// with destructors at the points where they raise Lua errors.

namespace {

// ---- shared: numbers to fixed-width integers ----

// A number as its 64-bit two's-complement pattern (wrapping, NaN gives 0).
uint64_t NumberBits(double d) {
  if (!std::isfinite(d)) return 0;
  d = std::trunc(d);
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<uint64_t>(static_cast<int64_t>(d));
  constexpr double k64 = 18446744073709551616.0;
  d = std::fmod(d, k64);
  if (d < 0) d += k64;
  if (d >= 9223372036854775808.0) return static_cast<uint64_t>(d - 9223372036854775808.0) + (uint64_t{1} << 63);
  return static_cast<uint64_t>(d);
}

// ---- long numbers ----

constexpr const char* kLongMeta = "liblualongnumber.int64";

int64_t* TestLong(lua_State* L, int i) {
  void* p = lua_touserdata(L, i);
  if (!p || !lua_getmetatable(L, i)) return nullptr;
  lua_getfield(L, LUA_REGISTRYINDEX, kLongMeta);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same ? static_cast<int64_t*>(p) : nullptr;
}

bool ParseLong(const char* s, int64_t& out) {
  while (*s == ' ' || *s == '\t') ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  if (!*s) return false;
  uint64_t v = 0;
  for (; *s; ++s) {
    int d;
    if (*s >= '0' && *s <= '9') d = *s - '0';
    else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
    else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
    else if (*s == ' ' || *s == '\t') break;
    else return false;
    const uint64_t next = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if ((next - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base) != v) return false;  // overflow
    v = next;
  }
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t') return false;
  if (base == 10 && v > (neg ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1)) return false;
  out = static_cast<int64_t>(neg ? uint64_t{0} - v : v);
  return true;
}

// Argument i as a 64-bit integer: a long number, a number or a text.
int64_t CheckLong(lua_State* L, int i) {
  if (int64_t* p = TestLong(L, i)) return *p;
  if (lua_type(L, i) == LUA_TNUMBER) return static_cast<int64_t>(NumberBits(lua_tonumber(L, i)));
  if (lua_type(L, i) == LUA_TSTRING) {
    int64_t v = 0;
    if (ParseLong(lua_tostring(L, i), v)) return v;
    luaL_argerror(L, i, "not a 64-bit integer text");
  }
  luaL_typerror(L, i, "long number");
  return 0;
}

void PushLong(lua_State* L, int64_t v) {
  auto* p = static_cast<int64_t*>(lua_newuserdata(L, sizeof(int64_t)));
  *p = v;
  luaL_getmetatable(L, kLongMeta);
  lua_setmetatable(L, -2);
}

uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }
int64_t S(uint64_t v) { return static_cast<int64_t>(v); }

int LongNew(lua_State* L) {
  PushLong(L, lua_isnoneornil(L, 1) ? 0 : CheckLong(L, 1));
  return 1;
}
int LongAdd(lua_State* L) {
  PushLong(L, S(U(CheckLong(L, 1)) + U(CheckLong(L, 2))));
  return 1;
}
int LongSub(lua_State* L) {
  PushLong(L, S(U(CheckLong(L, 1)) - U(CheckLong(L, 2))));
  return 1;
}
int LongMul(lua_State* L) {
  PushLong(L, S(U(CheckLong(L, 1)) * U(CheckLong(L, 2))));
  return 1;
}
int LongDivMod(lua_State* L, bool mod) {
  const int64_t a = CheckLong(L, 1), b = CheckLong(L, 2);
  if (b == 0) return luaL_error(L, "long number division by zero");
  if (b == -1) {
    PushLong(L, mod ? 0 : S(uint64_t{0} - U(a)));  // INT64_MIN / -1 wraps
    return 1;
  }
  PushLong(L, mod ? a % b : a / b);
  return 1;
}
int LongDiv(lua_State* L) { return LongDivMod(L, false); }
int LongMod(lua_State* L) { return LongDivMod(L, true); }
int LongUnm(lua_State* L) {
  PushLong(L, S(uint64_t{0} - U(CheckLong(L, 1))));
  return 1;
}
int LongEq(lua_State* L) {
  lua_pushboolean(L, CheckLong(L, 1) == CheckLong(L, 2));
  return 1;
}
int LongLt(lua_State* L) {
  lua_pushboolean(L, CheckLong(L, 1) < CheckLong(L, 2));
  return 1;
}
int LongLe(lua_State* L) {
  lua_pushboolean(L, CheckLong(L, 1) <= CheckLong(L, 2));
  return 1;
}
int LongCompare(lua_State* L) {
  const int64_t a = CheckLong(L, 1), b = CheckLong(L, 2);
  lua_pushinteger(L, a < b ? -1 : (a > b ? 1 : 0));
  return 1;
}
int LongToString(lua_State* L) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(CheckLong(L, 1)));
  lua_pushstring(L, buf);
  return 1;
}
int LongToNumber(lua_State* L) {
  lua_pushnumber(L, static_cast<double>(CheckLong(L, 1)));
  return 1;
}
int LongIs(lua_State* L) {
  lua_pushboolean(L, TestLong(L, 1) != nullptr);
  return 1;
}

// ---- bit operations ----

uint32_t Bits32(lua_State* L, int i) { return static_cast<uint32_t>(NumberBits(luaL_checknumber(L, i))); }
int PushBits(lua_State* L, uint32_t v) {
  lua_pushnumber(L, static_cast<double>(v));
  return 1;
}
template <class Op>
int Fold(lua_State* L, uint32_t start, Op op) {
  const int n = lua_gettop(L);
  if (n == 0) luaL_argerror(L, 1, "number expected");
  uint32_t v = Bits32(L, 1);
  (void)start;
  for (int i = 2; i <= n; ++i) v = op(v, Bits32(L, i));
  return PushBits(L, v);
}
int BitAnd(lua_State* L) { return Fold(L, ~0u, [](uint32_t a, uint32_t b) { return a & b; }); }
int BitOr(lua_State* L) { return Fold(L, 0u, [](uint32_t a, uint32_t b) { return a | b; }); }
int BitXor(lua_State* L) { return Fold(L, 0u, [](uint32_t a, uint32_t b) { return a ^ b; }); }
int BitNot(lua_State* L) { return PushBits(L, ~Bits32(L, 1)); }
int BitLShift(lua_State* L) { return PushBits(L, Bits32(L, 1) << (Bits32(L, 2) & 31u)); }
int BitRShift(lua_State* L) { return PushBits(L, Bits32(L, 1) >> (Bits32(L, 2) & 31u)); }
int BitARShift(lua_State* L) {
  const int32_t v = static_cast<int32_t>(Bits32(L, 1));
  const int32_t shifted = v >> (Bits32(L, 2) & 31u);  // arithmetic shift (C++20)
  return PushBits(L, static_cast<uint32_t>(shifted));
}

// ---- byte packing ----

int FieldSize(char c) {
  switch (c) {
    case 'b': case 'B': return 1;
    case 'h': case 'H': return 2;
    case 'i': case 'I': case 'f': return 4;
    case 'l': case 'L': case 'd': return 8;
    default: return 0;
  }
}

void PutBytes(luaL_Buffer* b, uint64_t v, int size, bool big) {
  char out[8];
  for (int k = 0; k < size; ++k) {
    const int shift = 8 * (big ? size - 1 - k : k);
    out[k] = static_cast<char>((v >> shift) & 0xFF);
  }
  luaL_addlstring(b, out, static_cast<size_t>(size));
}

uint64_t GetBytes(const unsigned char* p, int size, bool big) {
  uint64_t v = 0;
  for (int k = 0; k < size; ++k) {
    const int shift = 8 * (big ? size - 1 - k : k);
    v |= static_cast<uint64_t>(p[k]) << shift;
  }
  return v;
}

// The prefix width after 's' (1, 2 or 4; 4 when no digit follows).
int PrefixWidth(const char*& f) {
  if (f[1] == '1' || f[1] == '2' || f[1] == '4') return *++f - '0';
  return 4;
}

int Pack(lua_State* L) {
  const char* f = luaL_checkstring(L, 1);
  bool big = false;
  int arg = 2;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (; *f; ++f) {
    const char c = *f;
    if (c == '<') { big = false; continue; }
    if (c == '>') { big = true; continue; }
    if (c == ' ') continue;
    if (c == 's') {
      const int w = PrefixWidth(f);
      size_t len = 0;
      const char* s = luaL_checklstring(L, arg++, &len);
      if (w < 8 && len >> (8 * w) != 0) return luaL_error(L, "bpack: string too long for a %d-byte length", w);
      PutBytes(&b, len, w, big);
      luaL_addlstring(&b, s, len);
      continue;
    }
    const int size = FieldSize(c);
    if (!size) return luaL_error(L, "bpack: bad format character '%c'", c);
    uint64_t bits;
    if (c == 'f') {
      const float v = static_cast<float>(luaL_checknumber(L, arg++));
      uint32_t u;
      std::memcpy(&u, &v, 4);
      bits = u;
    } else if (c == 'd') {
      const double v = luaL_checknumber(L, arg++);
      std::memcpy(&bits, &v, 8);
    } else if (size == 8) {
      bits = static_cast<uint64_t>(CheckLong(L, arg++));
    } else {
      bits = NumberBits(luaL_checknumber(L, arg++));
    }
    PutBytes(&b, bits, size, big);
  }
  luaL_pushresult(&b);
  return 1;
}

int Unpack(lua_State* L) {
  const char* f = luaL_checkstring(L, 1);
  size_t len = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 2, &len));
  const lua_Integer start = luaL_optinteger(L, 3, 1);
  if (start < 1) return luaL_argerror(L, 3, "position must be 1 or more");
  size_t pos = static_cast<size_t>(start - 1);
  bool big = false;
  int n = 0;
  for (; *f; ++f) {
    const char c = *f;
    if (c == '<') { big = false; continue; }
    if (c == '>') { big = true; continue; }
    if (c == ' ') continue;
    int size = c == 's' ? PrefixWidth(f) : FieldSize(c);
    if (!size) return luaL_error(L, "bpack: bad format character '%c'", c);
    if (pos > len || len - pos < static_cast<size_t>(size)) return luaL_error(L, "bpack: data too short");
    const uint64_t v = GetBytes(data + pos, size, big);
    pos += static_cast<size_t>(size);
    luaL_checkstack(L, 2, "bpack: too many results");
    if (c == 's') {
      if (len - pos < v) return luaL_error(L, "bpack: data too short");
      lua_pushlstring(L, reinterpret_cast<const char*>(data + pos), static_cast<size_t>(v));
      pos += static_cast<size_t>(v);
    } else if (c == 'f') {
      float x;
      const uint32_t u = static_cast<uint32_t>(v);
      std::memcpy(&x, &u, 4);
      lua_pushnumber(L, x);
    } else if (c == 'd') {
      double x;
      std::memcpy(&x, &v, 8);
      lua_pushnumber(L, x);
    } else if (c == 'L') {
      lua_pushnumber(L, static_cast<double>(v));
    } else if (c >= 'a' && c <= 'z') {  // signed: sign-extend from `size` bytes
      const int shift = 64 - 8 * size;
      lua_pushnumber(L, static_cast<double>(static_cast<int64_t>(v << shift) >> shift));
    } else {
      lua_pushnumber(L, static_cast<double>(v));
    }
    ++n;
  }
  lua_pushinteger(L, static_cast<lua_Integer>(pos + 1));
  return n + 1;
}

void NewModule(lua_State* L, const luaL_Reg* funcs) {
  lua_newtable(L);
  luaL_register(L, nullptr, funcs);
}

// package.preload[name]: looks the entry point up by name, then opens the module.
int PreloadByName(lua_State* L) {
  const char* name = lua_tostring(L, lua_upvalueindex(1));
  char entry[128];
  std::snprintf(entry, sizeof entry, "luaopen_%s", name ? name : "");
  lua_CFunction open = luabind::FindNativeEntry(entry);
  if (!open) return luaL_error(L, "module '%s': native entry point %s not found", name ? name : "", entry);
  lua_pushcfunction(L, open);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

}  // namespace

extern "C" int luaopen_libluabpack(lua_State* L) {
  static const luaL_Reg funcs[] = {{"pack", Pack}, {"unpack", Unpack}, {nullptr, nullptr}};
  NewModule(L, funcs);
  return 1;
}

extern "C" int luaopen_libluabitwise(lua_State* L) {
  static const luaL_Reg funcs[] = {{"band", BitAnd},     {"bor", BitOr},       {"bxor", BitXor},
                                   {"bnot", BitNot},     {"lshift", BitLShift}, {"rshift", BitRShift},
                                   {"arshift", BitARShift}, {nullptr, nullptr}};
  NewModule(L, funcs);
  return 1;
}

extern "C" int luaopen_liblualongnumber(lua_State* L) {
  static const luaL_Reg meta[] = {{"__add", LongAdd}, {"__sub", LongSub}, {"__mul", LongMul},
                                  {"__div", LongDiv}, {"__mod", LongMod}, {"__unm", LongUnm},
                                  {"__eq", LongEq},   {"__lt", LongLt},   {"__le", LongLe},
                                  {"__tostring", LongToString}, {nullptr, nullptr}};
  static const luaL_Reg funcs[] = {{"new", LongNew},           {"tostring", LongToString},
                                   {"tonumber", LongToNumber}, {"compare", LongCompare},
                                   {"eq", LongEq},             {"islong", LongIs},
                                   {"add", LongAdd},           {"sub", LongSub},
                                   {"mul", LongMul},           {"div", LongDiv},
                                   {"mod", LongMod},           {nullptr, nullptr}};
  if (luaL_newmetatable(L, kLongMeta)) luaL_register(L, nullptr, meta);
  lua_pop(L, 1);
  NewModule(L, funcs);
  return 1;
}

namespace luabind {

const std::vector<std::string>& NativeModuleNames() {
  static const std::vector<std::string> names = {"libluabpack", "libluabitwise", "liblualongnumber"};
  return names;
}

lua_CFunction FindNativeEntry(const std::string& entry) {
  static const struct {
    const char* name;
    lua_CFunction fn;
  } entries[] = {{"luaopen_libluabpack", &luaopen_libluabpack},
                 {"luaopen_libluabitwise", &luaopen_libluabitwise},
                 {"luaopen_liblualongnumber", &luaopen_liblualongnumber}};
  for (const auto& e : entries)
    if (entry == e.name) return e.fn;
  return nullptr;
}

void OpenNativeModules(lua_State* L, const std::vector<std::string>& names) {
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "preload");
  for (const auto& n : names) {
    lua_pushlstring(L, n.data(), n.size());
    lua_pushcclosure(L, &PreloadByName, 1);
    lua_setfield(L, -2, n.c_str());
  }
  lua_pop(L, 2);
}

}  // namespace luabind

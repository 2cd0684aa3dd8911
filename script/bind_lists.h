#pragma once
// The three bind lists: which registered types the scripts see, in the order
// they are registered in a VM. An entry binds the registered type of its
// script name (each subsystem registers its own types with TypeBuilder and so
// fills its entries); an entry whose type is not registered yet binds nothing.
// RegisterBindLists runs every list in ascending binder order.

#include <string>
#include <vector>

#include "platform/luabind/lua_api.h"

namespace luabind {
class LuaVm;
}

namespace Corvid {

// One registration: binds the type of `scriptName` into the VM.
struct BindRegistration {
  std::string scriptName;
  // False when the type is not registered (nothing is bound).
  bool operator()(lua_State* L) const;
};

class BindTarn {
 public:
  static constexpr int kBinderOrder = 0;
  static std::vector<BindRegistration> GetBindList();
};

class BindTarnUI {
 public:
  static constexpr int kBinderOrder = 2;
  static std::vector<BindRegistration> GetBindList();
};

class BindCustom {
 public:
  static constexpr int kBinderOrder = 3;
  static std::vector<BindRegistration> GetBindList();
};

// Registers the script types (RegisterScriptTypes) and runs the three lists in
// binder order into `vm`.
void RegisterBindLists(luabind::LuaVm& vm);
// The same registrations, in binding order, for a VM that binds them over frames.
std::vector<BindRegistration> AllBindRegistrations();

// Per list, the entries whose type is not registered yet.
struct BindListGap {
  std::string list;
  std::vector<std::string> missing;
  size_t total = 0;
};
std::vector<BindListGap> FindBindListGaps();
// The gaps as text: one line per list with its count, then the missing names.
std::string FormatBindListGaps(const std::vector<BindListGap>& gaps);

// An entry the scripts cannot reach, and why: its type is not built by this
// system, or its part is built by a later open issue ("later open issue: ..."),
// which removes the entry here when it registers the type.
struct BindListExclusion {
  std::string scriptName;
  std::string reason;
};
// The one table of stated exclusions, in bind-list order.
const std::vector<BindListExclusion>& BindListExclusions();
// What the exclusions leave unexplained, one line each: an entry neither
// registered nor excluded, an excluded entry that is registered, and an
// exclusion that names no entry of the lists. Empty when the surface is whole.
std::vector<std::string> FindUnexplainedBindListGaps();

}  // namespace Corvid

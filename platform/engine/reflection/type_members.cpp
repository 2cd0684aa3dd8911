/*
 * Works out which registered type a live object has, and uses the member tables of that type to
 * find and call methods, properties and constructors by name. A Value or object becomes an
 * Instance, which pairs an address with its type; members turn it into a raw `self` pointer
 * through SelfOf and As, then hand that to the stored callables. Name lookups walk from a type up
 * its Base() chain, each type listing only its own members. Run-time types are cached per C++
 * class in one process-wide table that is dropped when the registry's generation changes.
 */
#include "platform/engine/reflection/type_members.h"

#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/base/errors.h"
#include "platform/engine/reflection/bound_invoker.h"
#include "platform/engine/reflection/value_convert.h"

namespace engine {

// ---- run-time types of engine objects ----

namespace {
struct RuntimeTypeCache {
  std::shared_mutex mutex;
  // Starts at the largest uint64_t so that an ordinary registry generation differs from it and the
  // first store stamps the cache.
  uint64_t generation = ~uint64_t{0};
  std::unordered_map<std::type_index, const TypeInfo*> by_class;
};

// Allocated once and never deleted, so lookups made while other statics are being destroyed still
// find a usable cache.
RuntimeTypeCache& Cache() {
  static RuntimeTypeCache* c = new RuntimeTypeCache();
  return *c;
}

// The object whose own GetTypeInfo is being asked on this thread (see SearchRuntimeType).
thread_local const Object* t_asking_own_type = nullptr;

// Counts `t` itself: null gives 0, a type without a base 1, its direct child 2.
int Depth(const TypeInfo* t) {
  int d = 0;
  for (; t; t = t->Base()) ++d;
  return d;
}

// Tries the exact class, then the deepest registered type whose cast accepts the object, and only
// then the object's own GetTypeInfo.
const TypeInfo* SearchRuntimeType(const Object& object) {
  const std::type_index cls(typeid(object));
  if (const TypeInfo* exact = TypeRegistry::Find(cls)) return exact;
  // The deepest registered engine type the object is an instance of.
  const TypeInfo* best = &TypeRegistry::EngineObject();
  int best_depth = Depth(best);
  Object* o = const_cast<Object*>(&object);
  for (const TypeInfo* t : TypeRegistry::AllTypes()) {
    const TypeMembers& m = t->Members();
    // A type without from_object is not tried as an engine object type.
    if (!m.from_object || !m.from_object(o)) continue;
    const int d = Depth(t);
    // Strictly deeper wins, so the order of AllTypes() matters only between equals: with matches
    // at depths 2, 4 and 3, the one at 4 is kept, and a second one at 4 would not replace it.
    if (d > best_depth) {
      best = t;
      best_depth = d;
    }
  }
  // A class that names its type itself (an asset registered without a builder).
  // The default GetTypeInfo asks RuntimeTypeOf, which answers the Object type meanwhile.
  if (best == &TypeRegistry::EngineObject() && t_asking_own_type != &object) {
    // Restores the previous object on scope exit, also when GetTypeInfo throws, so that asking
    // about one object may nest inside asking about another.
    struct Asking {
      const Object* outer;
      explicit Asking(const Object* o) : outer(t_asking_own_type) { t_asking_own_type = o; }
      ~Asking() { t_asking_own_type = outer; }
    } asking(&object);
    if (const TypeInfo* own = object.GetTypeInfo()) best = own;
  }
  return best;
}
}  // namespace

const TypeInfo* RuntimeTypeOf(const Object& object) {
  // Ends the recursion from a default GetTypeInfo. It returns before the cache is touched, so this
  // interim answer is never stored for the class.
  if (t_asking_own_type == &object) return &TypeRegistry::EngineObject();
  RuntimeTypeCache& c = Cache();
  const std::type_index cls(typeid(object));
  const uint64_t gen = TypeRegistry::Generation();
  {
    std::shared_lock lock(c.mutex);
    if (c.generation == gen) {
      if (auto it = c.by_class.find(cls); it != c.by_class.end()) return it->second;
    }
  }
  // The search runs with no lock held, because it may call GetTypeInfo, which can re-enter this
  // function, and the mutex is not recursive. Two threads may therefore search for the same class
  // at once; the later store simply overwrites the earlier.
  const TypeInfo* found = SearchRuntimeType(object);
  std::unique_lock lock(c.mutex);
  // Entries from another generation may name a less exact type than is registered now, so all of
  // them go before the new one is added.
  if (c.generation != gen) {
    c.by_class.clear();
    c.generation = gen;
  }
  c.by_class[cls] = found;
  return found;
}

bool IsObjectOfType(const Object* object, const TypeInfo* wanted) {
  if (!object || !wanted || wanted == &TypeRegistry::EngineObject() || wanted == &TypeRegistry::SystemObject())
    return true;
  // The type's own cast decides when there is one; comparing registered types is the fallback.
  if (auto from = wanted->Members().from_object) return from(const_cast<Object*>(object)) != nullptr;
  return RuntimeTypeOf(*object)->IsAssignableTo(wanted);
}

// ---- Instance ----

Instance Instance::OfObject(Object* object) {
  Instance i;
  if (!object) return i;
  const TypeInfo* t = RuntimeTypeOf(*object);
  const TypeMembers& m = t->Members();
  // `ptr_` is the address as the run-time type sees it and may differ from `object_` under
  // multiple inheritance, so both are kept.
  i.ptr_ = m.from_object ? m.from_object(object) : object;
  if (!i.ptr_) i.ptr_ = object;
  i.type_ = t;
  i.object_ = object;
  i.life_ = object->LifeHandle();
  return i;
}

Instance Instance::FromValue(const Value& value) {
  if (auto* r = value.TryGet<Ref<Object>>()) {
    // Raw() separates a reference that was never set, which gives an empty instance, from a
    // destroyed object. The latter keeps a non-null address, so SelfOf reports it as missing
    // rather than null.
    if (r->Raw()) {
      Instance i;
      if (Object* o = r->Get()) return OfObject(o);
      // A destroyed object: keep its identity, reading as dead.
      i.ptr_ = r->Raw();
      i.object_ = r->Raw();
      i.life_ = r->Life();
      i.type_ = &TypeRegistry::EngineObject();
      return i;
    }
    return {};
  }
  auto host = value.AsHost<HostObject>();
  if (!host) return {};
  const TypeInfo* t = host->GetTypeInfo();
  if (!t) return {};
  const TypeMembers& m = t->Members();
  void* p = m.from_host ? m.from_host(host.get()) : nullptr;
  if (!p) return {};
  Instance i;
  i.ptr_ = p;
  i.type_ = t;
  // The shared pointer moves into the instance and keeps the object behind `p` alive as long as
  // the instance or a copy of it exists.
  i.host_ = std::move(host);
  return i;
}

// With no life token or host, such an instance counts as alive whenever its address is non-null,
// and ToValue() gives an empty Value for it.
Instance Instance::Raw(void* p, const TypeInfo* type) {
  Instance i;
  i.ptr_ = p;
  i.type_ = p ? type : nullptr;
  return i;
}

// Climbs one base at a time, adjusting the address at each step, since a base part need not start
// where the whole object does. For a type two levels below `base`, to_base runs twice before the
// match returns.
void* Instance::As(const TypeInfo* base) const {
  if (!IsAlive() || !base) return nullptr;
  void* p = ptr_;
  for (const TypeInfo* t = type_; t; t = t->Base()) {
    if (t == base) return p;
    auto up = t->Members().to_base;
    if (!up) break;
    p = up(p);
  }
  // Not reachable through the registered chain: an engine object may still be one (registered apart).
  if (object_ && base->Members().from_object) return base->Members().from_object(object_);
  return nullptr;
}

Value Instance::ToValue() const {
  // A destroyed engine object becomes an empty Value, not a reference to a dead address.
  if (object_) return IsAlive() ? Value(Ref<Object>(object_)) : Value();
  if (host_) return Value(host_);
  return Value();
}

// ---- parameters and members ----

const TypeInfo* ParamInfo::Type() const {
  const TypeInfo* t = cached_.load(std::memory_order_acquire);
  if (t || !resolve_) return t;
  t = resolve_();
  // A null result is not stored, so a type registered later is found by the next call. The release
  // store pairs with the acquire load above, so a thread that sees the pointer also sees what was
  // written before it.
  if (t) cached_.store(t, std::memory_order_release);
  return t;
}

namespace {
// Compares types by identity: a derived type does not match a parameter of its base type, and an
// unresolved parameter matches nothing.
bool ParamsMatch(const std::vector<ParamInfo>& params, std::span<const TypeInfo* const> types) {
  if (params.size() != types.size()) return false;
  for (size_t i = 0; i < params.size(); ++i) {
    const TypeInfo* t = params[i].Type();
    if (!t || t != types[i]) return false;
  }
  return true;
}

bool ParamAccepts(const ParamInfo& p, const Value& v) {
  const TypeInfo* t = p.Type();
  if (!t) return false;
  // A System.Object parameter takes every value, null included, without consulting an accepts
  // hook.
  if (t == &TypeRegistry::SystemObject()) return true;
  const TypeMembers& m = t->Members();
  return m.accepts ? m.accepts(v) : false;
}

bool ArgsAccepted(const std::vector<ParamInfo>& params, std::span<const Value> args) {
  if (params.size() != args.size()) return false;
  for (size_t i = 0; i < params.size(); ++i)
    if (!ParamAccepts(params[i], args[i])) return false;
  return true;
}

// The order of the checks picks the error. As() also returns null for a dead instance, so without
// the earlier checks a destroyed object would be reported as a type mismatch.
void* SelfOf(const Instance& self, const TypeInfo* declaring) {
  if (self.IsNull()) throw NullReferenceError();
  if (!self.IsAlive())
    throw MissingReferenceError("The object you are trying to access has been destroyed or was never set.");
  void* p = self.As(declaring);
  if (!p) throw InvalidCastError("Object does not match target type.");
  return p;
}
}  // namespace

bool MethodInfo::Matches(std::span<const TypeInfo* const> types) const { return ParamsMatch(params_, types); }
bool MethodInfo::Accepts(std::span<const Value> args) const { return ArgsAccepted(params_, args); }

void* MethodInfo::SelfFor(const Instance& self) const { return static_ ? nullptr : SelfOf(self, declaring_); }

Value MethodInfo::Invoke(const Instance& self, std::span<const Value> args) const {
  void* p = SelfFor(self);
  // Comes after the instance check, so a null `self` with a wrong count raises the null error.
  if (args.size() != params_.size()) throw ArgumentError("Parameter count mismatch.");
  return invoke_(p, args);
}

std::unique_ptr<BoundInvoker> MethodInfo::Bind(const Instance& self) const {
  void* p = SelfFor(self);
  auto invoker = bind_(p, self);
  // A static method is bound with an empty Instance, so the invoker is given no target through
  // this call.
  invoker->BindTo(this, static_ ? Instance() : self);
  return invoker;
}

std::string MethodInfo::ToString() const {
  const TypeInfo* r = ReturnType();
  std::string out = r ? r->FullName() : std::string("System.Void");
  out += " " + name_ + "(";
  for (size_t i = 0; i < params_.size(); ++i) {
    if (i) out += ", ";
    const TypeInfo* t = params_[i].Type();
    out += t ? t->FullName() : std::string("?");
  }
  return out + ")";
}

void* PropertyInfo::SelfFor(const Instance& self) const { return static_ ? nullptr : SelfOf(self, declaring_); }

Value PropertyInfo::GetValue(const Instance& self) const {
  // Tested before `self` is resolved: an unreadable property reports this even on a null instance.
  if (!get_) throw NotSupportedError("The property '" + name_ + "' cannot be read.");
  return get_(SelfFor(self));
}

void PropertyInfo::SetValue(const Instance& self, const Value& value) const {
  if (!set_) throw NotSupportedError("The property '" + name_ + "' cannot be written.");
  set_(SelfFor(self), value);
}

bool ConstructorInfo::Matches(std::span<const TypeInfo* const> types) const { return ParamsMatch(params_, types); }
bool ConstructorInfo::Accepts(std::span<const Value> args) const { return ArgsAccepted(params_, args); }

Value ConstructorInfo::Invoke(std::span<const Value> args) const {
  if (args.size() != params_.size()) throw ArgumentError("Parameter count mismatch.");
  return invoke_(args);
}

// ---- TypeInfo lookups ----

const MethodInfo* TypeInfo::FindMethod(std::string_view name, std::span<const TypeInfo* const> params) const {
  // The most derived declaration wins, so a method hides a base one with the same name and
  // parameter types; within one type, the first registered wins.
  for (const TypeInfo* t = this; t; t = t->Base()) {
    for (const auto& m : t->Members().methods)
      if (m->Name() == name && m->Matches(params)) return m.get();
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name, std::initializer_list<const TypeInfo*> params) const {
  return FindMethod(name, std::span<const TypeInfo* const>(params.begin(), params.size()));
}

// Collects all overloads, the most derived type's first, including base methods that FindMethod
// would treat as hidden.
std::vector<const MethodInfo*> TypeInfo::FindMethods(std::string_view name) const {
  std::vector<const MethodInfo*> out;
  for (const TypeInfo* t = this; t; t = t->Base()) {
    for (const auto& m : t->Members().methods)
      if (m->Name() == name) out.push_back(m.get());
  }
  return out;
}

// Matches by name alone, so a derived property hides a base one even when their types differ.
const PropertyInfo* TypeInfo::FindProperty(std::string_view name) const {
  for (const TypeInfo* t = this; t; t = t->Base()) {
    for (const auto& p : t->Members().properties)
      if (p->Name() == name) return p.get();
  }
  return nullptr;
}

// ---- conversion errors ----

namespace reflection {

std::string ValueTypeName(const Value& v) {
  if (v.IsNull()) return "null";
  if (auto* r = v.TryGet<Ref<Object>>()) return RuntimeTypeOf(**r)->FullName();
  if (const TypeInfo* t = v.GetTypeInfo()) return t->FullName();
  return ValueKindName(v.Kind());
}

// `cpp_name` is used only when `to` is null, and must then be a valid string.
void ThrowConvert(const Value& from, const TypeInfo* to, const char* cpp_name) {
  throw InvalidCastError("Object of type '" + ValueTypeName(from) + "' cannot be converted to type '" +
                         (to ? to->FullName() : std::string(cpp_name)) + "'.");
}

void ThrowNullValue(const TypeInfo* to, const char* cpp_name) {
  throw NullReferenceError("A null value cannot be converted to the value type '" +
                           (to ? to->FullName() : std::string(cpp_name)) + "'.");
}

}  // namespace reflection

namespace detail {
// The final period is added here, so `what` should come without one.
void ThrowBuilderError(const std::string& type, const std::string& what) {
  throw std::logic_error("Registering the type '" + type + "': " + what + ".");
}
}  // namespace detail

}  // namespace engine

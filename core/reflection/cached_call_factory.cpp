#include "core/reflection/cached_call_factory.h"

#include "platform/engine/base/errors.h"

namespace VK::Reflection {

namespace {
constexpr const char* kArityText = "max supported arguements lenght is 4";
constexpr size_t kMaxArguements = 4;
}  // namespace

std::string CachedCallShape::Name() const {
  std::string out = isFunc ? "VK.Reflection.CachedFunc" : "VK.Reflection.CachedCall";
  if (typeArguments.empty()) return out;
  out += "<";
  for (size_t i = 0; i < typeArguments.size(); ++i) {
    if (i) out += ", ";
    out += typeArguments[i] ? typeArguments[i]->FullName() : std::string("?");
  }
  return out + ">";
}

CachedCallShape CachedCallFactory::MakeCachedCallGenericType(std::span<const engine::TypeInfo* const> arguementTypes) {
  if (arguementTypes.size() > kMaxArguements) throw engine::ArgumentOutOfRangeError("arguementTypes", kArityText);
  return CachedCallShape{false, {arguementTypes.begin(), arguementTypes.end()}};
}

CachedCallShape CachedCallFactory::MakeCachedFuncGenericType(std::span<const engine::TypeInfo* const> arguementTypes,
                                                             const engine::TypeInfo* returnType) {
  CachedCallShape shape{true, {arguementTypes.begin(), arguementTypes.end()}};
  shape.typeArguments.push_back(returnType);
  if (shape.typeArguments.size() > kMaxArguements + 1) throw engine::ArgumentOutOfRangeError("arguementTypes", kArityText);
  return shape;
}

bool CachedCallFactory::IsVoidReturnType(const engine::TypeInfo* type) {
  return !type || type->FullName() == "System.Void";
}

std::shared_ptr<BaseCachedCall> CachedCallFactory::Create(engine::Object* target, std::string_view func,
                                                          std::span<const engine::TypeInfo* const> arguementTypes,
                                                          bool throwExceptionsIfNotFound) {
  if (!target || !target->IsAlive()) throw engine::NullReferenceError();
  return Create(engine::Instance::OfObject(target), func, arguementTypes, throwExceptionsIfNotFound);
}

std::shared_ptr<BaseCachedCall> CachedCallFactory::Create(const engine::Instance& target, std::string_view func,
                                                          std::span<const engine::TypeInfo* const> arguementTypes,
                                                          bool throwExceptionsIfNotFound) {
  if (!target.IsAlive()) throw engine::NullReferenceError();
  for (const engine::TypeInfo* t : arguementTypes)
    if (!t) throw engine::ArgumentNullError("types");
  const engine::MethodInfo* method = target.Type()->FindMethod(func, arguementTypes);
  if (!method) {
    if (!throwExceptionsIfNotFound) return nullptr;
    throw engine::MissingMethodError(target.Type()->FullName() + ":" + std::string(func));
  }
  if (method->ReturnsVoid()) {
    MakeCachedCallGenericType(arguementTypes);
  } else {
    MakeCachedFuncGenericType(arguementTypes, method->ReturnType());
  }
  return std::shared_ptr<BaseCachedCall>(method->Bind(target));
}

}  // namespace VK::Reflection

#include "platform/engine/objects/object.h"

#include <atomic>

#include "platform/engine/base/type_info.h"
#include "platform/engine/reflection/type_members.h"

namespace engine {

namespace {
std::atomic<int> g_next_instance_id{1};
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : instance_id_(g_next_instance_id.fetch_add(1, std::memory_order_relaxed)),
      name_(std::move(name)),
      life_(std::make_shared<detail::LifeToken>()) {}

Object::~Object() { life_->alive = false; }

const TypeInfo* Object::GetTypeInfo() const { return RuntimeTypeOf(*this); }

}  // namespace engine

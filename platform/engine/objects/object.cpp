/*
 * Gives each engine object a number and a life token at construction and keeps it in a
 * process-wide linked list until its destructor runs. Walks use a snapshot of Refs taken under the
 * list's mutex, so the visitor runs without the lock and may create or destroy objects.
 */
#include "platform/engine/objects/object.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/reflection/type_members.h"

namespace engine {

namespace {
std::atomic<int> g_next_instance_id{1};

// The list of constructed objects (an intrusive list: no allocation per object).
struct LiveList {
  std::mutex mutex;
  Object* head = nullptr;
  Object* tail = nullptr;
};
LiveList& Live() {
  // Never deleted, so objects destroyed during program exit can still unlink themselves.
  static LiveList* list = new LiveList();
  return *list;
}
}  // namespace

struct ObjectListAccess {
  static void Link(Object* o) {
    LiveList& l = Live();
    std::lock_guard lock(l.mutex);
    // Appending at the tail is what makes walks run oldest first.
    o->prev_live_ = l.tail;
    if (l.tail) l.tail->next_live_ = o; else l.head = o;
    l.tail = o;
  }
  static void Unlink(Object* o) {
    LiveList& l = Live();
    std::lock_guard lock(l.mutex);
    if (o->prev_live_) o->prev_live_->next_live_ = o->next_live_; else l.head = o->next_live_;
    if (o->next_live_) o->next_live_->prev_live_ = o->prev_live_; else l.tail = o->prev_live_;
    o->prev_live_ = o->next_live_ = nullptr;
  }
  static std::vector<Ref<Object>> Snapshot() {
    LiveList& l = Live();
    std::lock_guard lock(l.mutex);
    std::vector<Ref<Object>> out;
    for (Object* o = l.head; o; o = o->next_live_)
      if (o->IsAlive()) out.emplace_back(o);
    return out;
  }
};

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : instance_id_(g_next_instance_id.fetch_add(1, std::memory_order_relaxed)),
      name_(std::move(name)),
      life_(std::make_shared<detail::LifeToken>()) {
  ObjectListAccess::Link(this);
}

Object::~Object() {
  // Covers objects deleted without MarkDestroyed: their Refs turn null here.
  life_->alive = false;
  ObjectListAccess::Unlink(this);
}

void VisitLiveObjects(const std::function<void(Object*)>& visit) {
  for (const Ref<Object>& r : ObjectListAccess::Snapshot())
    if (Object* o = r.Get()) visit(o);
}

const TypeInfo* Object::GetTypeInfo() const { return RuntimeTypeOf(*this); }

}  // namespace engine

#include "platform/engine/objects/object.h"

#include <gtest/gtest.h>

namespace {

class Probe : public engine::Object {
 public:
  using engine::Object::MarkDestroyed;
};

TEST(RefTest, ReadsNullOnceTheObjectIsDestroyed) {
  Probe probe;
  engine::Ref<Probe> ref(&probe);
  engine::Ref<engine::Object> base = ref;
  EXPECT_EQ(ref.Get(), &probe);
  EXPECT_TRUE(base);
  probe.MarkDestroyed();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(base);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_EQ(ref.Raw(), &probe);
  EXPECT_THROW((void)ref->GetInstanceID(), engine::MissingReferenceError);
}

TEST(RefTest, InstanceIdsAreDistinct) {
  Probe a, b;
  EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
}

}  // namespace

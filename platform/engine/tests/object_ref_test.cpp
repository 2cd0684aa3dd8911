/*
 * Checks that a Ref behaves as null once its object is marked destroyed, and that equality and
 * hashing follow the object and not the pointer type. Objects live on the stack and are marked
 * destroyed by hand, so their memory stays valid while the references are examined.
 */
#include "platform/engine/objects/object.h"

#include <gtest/gtest.h>

namespace {

// Makes MarkDestroyed callable from the tests.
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
  // Raw skips the destroyed check and still gives the old address, while Get and the arrow
  // operator do not.
  EXPECT_EQ(ref.Raw(), &probe);
  EXPECT_THROW((void)ref->GetInstanceID(), engine::MissingReferenceError);
}

// The virtual destructor and the field give this base a size, which pushes the Object part of
// InterfaceFirst to another address.
struct Interface {
  virtual ~Interface() = default;
  int tag = 0;
};
// The Object part sits after another base.
class InterfaceFirst : public Interface, public Probe {};

TEST(RefTest, EqualityIsByObjectWhateverTheTypeItIsSeenThrough) {
  InterfaceFirst x;
  Probe other;
  engine::Ref<InterfaceFirst> as_derived(&x);
  engine::Ref<Probe> as_base(&x);
  engine::Ref<engine::Object> as_object(&x);
  EXPECT_TRUE(as_derived == as_base);
  EXPECT_TRUE(as_base == as_derived);
  EXPECT_TRUE(as_object == as_derived);
  EXPECT_FALSE(as_derived == engine::Ref<Probe>(&other));
  x.MarkDestroyed();
  EXPECT_TRUE(as_derived == engine::Ref<Probe>());  // dead equals null
}

TEST(RefTest, HashAgreesWithEquality) {
  Probe a, b;
  engine::Ref<Probe> ra(&a), rb(&b), again(&a);
  const std::hash<engine::Ref<Probe>> hash;
  EXPECT_EQ(hash(ra), hash(again));
  a.MarkDestroyed();
  b.MarkDestroyed();
  ASSERT_TRUE(ra == rb);  // two dead references are equal, so they hash alike
  EXPECT_EQ(hash(ra), hash(rb));
  // Dead references must hash like an empty one, so a reference's hash can change when its object
  // dies.
  EXPECT_EQ(hash(ra), hash(engine::Ref<Probe>()));
  InterfaceFirst x;
  EXPECT_EQ(std::hash<engine::Ref<InterfaceFirst>>()(engine::Ref<InterfaceFirst>(&x)),
            std::hash<engine::Ref<engine::Object>>()(engine::Ref<engine::Object>(&x)));
}

TEST(RefTest, InstanceIdsAreDistinct) {
  Probe a, b;
  EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
}

}  // namespace

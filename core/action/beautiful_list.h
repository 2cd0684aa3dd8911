#pragma once
// A stored wrapper around one list ({"_values": [...]}), with an editor hint
// for drawing it. Used through a stored subclass per item type, registered
// with .Base<UDesign::BeautifulListBase>().Apply(BeautifulList<T>::Describe<Sub>).

#include <vector>

#include "platform/engine/base/type_info.h"
#include "platform/engine/reflection/type_builder.h"

namespace UDesign {

class BeautifulListBase {
 public:
  virtual ~BeautifulListBase() = default;

  static const engine::TypeInfo& RegisterType();

 protected:
  BeautifulListBase() = default;
};

template <class T>
class BeautifulList : public BeautifulListBase {
 public:
  BeautifulList() = default;

  std::vector<T>& values() { return _values; }
  const std::vector<T>& values() const { return _values; }

  template <class Derived>
  static void Describe(engine::TypeBuilder<Derived>& b) {
    b.Serialized("_values", &BeautifulList::_values);
  }

 protected:
  std::vector<T> _values;
};

// Editor hint on a list-wrapper field.
struct BeautifulListAttribute {
  float elementHeight = 0.0f;
  bool drawTitle = true;
  float space = 0.0f;
};

}  // namespace UDesign

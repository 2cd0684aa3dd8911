#pragma once
// LitTask: the light task value that pooled handles return, a value source
// plus the 16-bit token of the cycle it stands for. The source interfaces ask
// for nothing; the pooled task sources of other modules implement them.

#include <cstdint>

namespace VK::Async {

class ILitTaskValueSourceBase {
 public:
  virtual ~ILitTaskValueSourceBase() = default;
};

class ILitTaskValueSource : public ILitTaskValueSourceBase {};

// Diagnostics marker of pooled asynchronous objects.
class ITracableObject {
 public:
  virtual ~ITracableObject() = default;
};

struct LitTask {
  LitTask() = default;
  LitTask(ILitTaskValueSource* valueSource, int16_t token) : _valueSource(valueSource), _token(token) {}

  ILitTaskValueSource* ValueSource() const { return _valueSource; }
  int16_t Token() const { return _token; }
  bool operator==(const LitTask&) const = default;

  ILitTaskValueSource* _valueSource = nullptr;  // pooled by its owner, never freed while handles exist
  int16_t _token = 0;                           // 0: the empty (released) task
};

}  // namespace VK::Async

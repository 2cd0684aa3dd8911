#pragma once
// A custom wait for frame routines: the routine stays suspended while
// KeepWaiting() is true. The engine tests it when the routine first waits and
// then once per frame, in the routines phase.

namespace engine {

class YieldInstruction {
 public:
  virtual ~YieldInstruction() = default;
  virtual bool KeepWaiting() = 0;
};

}  // namespace engine

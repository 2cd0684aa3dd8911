#pragma once
// The local wall-clock time the loggers stamp their lines with, read from the
// engine's clock (which tests can set).

#include <cstdint>

#include "platform/engine/base/custom_format.h"

namespace tarnlog {

// Local time now, with its UTC offset.
engine::DateTime LocalNow();
// The engine clock's UTC time in whole seconds (cheap: for caches keyed by the second).
int64_t CurrentUtcSecond();

}  // namespace tarnlog

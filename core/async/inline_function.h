#pragma once
// The move-only small-buffer callable the task machinery keeps its callbacks in
// (see platform/engine/base/inline_function.h).

#include <cstddef>

#include "platform/engine/base/inline_function.h"

namespace VK::Async {

template <class Signature, std::size_t N = 48>
using InlineFunction = engine::InlineFunction<Signature, N>;

}  // namespace VK::Async

#pragma once
// The system's own name for the current thread (empty until set).

#include <string>

namespace VK::Async {

const std::string& CurrentThreadName();
void SetCurrentThreadName(std::string name);

}  // namespace VK::Async

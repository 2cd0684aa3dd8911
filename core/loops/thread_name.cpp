/*
 * Keeps one name string per thread, so reading and setting need no lock.
 */
#include "core/loops/thread_name.h"

namespace VK::Async {

namespace {
thread_local std::string t_name;
}

const std::string& CurrentThreadName() { return t_name; }
void SetCurrentThreadName(std::string name) { t_name = std::move(name); }

}  // namespace VK::Async

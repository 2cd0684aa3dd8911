#pragma once
// Counts heap allocations made through the global operator new, so a benchmark
// can report allocations per operation. Linking bench_support replaces operator new.

#include <atomic>
#include <cstdint>

namespace bench {

// Allocations made so far by every thread of the process.
std::uint64_t AllocationCount();

// Counts the allocations made between its construction and Count().
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  std::uint64_t Count() const { return AllocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace bench

// Heap allocations made so far by the benchmark process, counted by the replaced global
// operator new of allocation_count.cpp; a benchmark reads it before and after its loop.
#pragma once

namespace hd::bench {

long long AllocationCount();

}  // namespace hd::bench

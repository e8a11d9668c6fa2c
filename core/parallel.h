#pragma once

#include <cstddef>
#include <functional>

namespace zarn {

// Calls work(i) for every i from 0 to count - 1, spread over a few threads when there are at least
// two per thread's worth of calls (perThread calls each), and returns when every call has returned.
// The calls must touch nothing in common but what each one owns. An exception thrown by a call is
// thrown again here, after the others ended.
void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t perThread = 4);

// Calls a and b side by side and returns when both returned; an exception of either is thrown again
// here, after both ended.
void RunBoth(const std::function<void()>& a, const std::function<void()>& b);

} // namespace zarn

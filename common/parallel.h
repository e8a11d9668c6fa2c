#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace zarn {

// The most threads that any work is shared out over, the caller's own among them. Reading, searching
// and splicing files keep this many busy on a large machine; flushes wait on the disk, and the file
// system joins flushes that wait at the same time into one commit, so a few side by side cost little
// more than one also where there are fewer cores.
inline constexpr std::size_t kMaxThreads = 16;

// Starts a helper thread running `run`. The default starts a std::thread; a starter may throw, as
// std::thread's constructor does when the system has no thread to give.
using ThreadStarter = std::function<std::thread(std::function<void()> run)>;
std::thread StartThread(std::function<void()> run);

// Calls work(i) for every i from 0 to count - 1 and returns when every call has returned. The calls
// are spread over up to kMaxThreads threads, one for every `perThread` calls; fewer than two threads'
// worth run on the calling thread alone. The calls must touch nothing in common but what each one
// owns. An exception thrown by a call is thrown again here, after the calls begun have ended; the
// calls not yet begun are then not made. A thread that cannot be started is done without: the threads
// already started and the calling thread make every call.
void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t perThread = 4,
                  const ThreadStarter& start = StartThread);

// The same for many small calls: each thread takes `chunk` consecutive indices at a time, and there is
// a thread for every chunk up to the cap.
void ForEachIndexInChunks(std::size_t count, std::size_t chunk, const std::function<void(std::size_t)>& work,
                          const ThreadStarter& start = StartThread);

// Calls a and b side by side and returns when both returned; both are called whatever the other
// does. An exception of either is thrown again here, after both ended (b's first). Without a thread
// to be had, a is called before b on the calling thread.
void RunBoth(const std::function<void()>& a, const std::function<void()>& b,
             const ThreadStarter& start = StartThread);

} // namespace zarn

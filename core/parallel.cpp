/*
 * Runs work on several threads, the calling one included, and carries an exception back to the
 * caller after the joins.
 */
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zarn {

void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t perThread) {
    constexpr std::size_t kMaxThreads = 16;
    // Ten calls at four per thread give 10 / 4 = 2 threads; seven give 1 and run right here.
    // hardware_concurrency may return 0, hence the max.
    const std::size_t threads =
        std::min({kMaxThreads, static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())),
                  count / std::max<std::size_t>(1, perThread)});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        // Each index goes to one thread only; the counter may run past count, which ends the
        // loops.
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
                // No further index is handed out after a failure; calls already running finish.
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (auto& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void RunBoth(const std::function<void()>& a, const std::function<void()>& b) {
    std::exception_ptr failure;
    std::thread other;
    try {
        other = std::thread([&] {
            try {
                a();
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        a(); // no thread to be had: one after the other
    }
    std::exception_ptr own;
    // An exception of b waits for the join, since destroying a joinable std::thread ends the
    // program. When both throw, b's is the one passed on.
    try {
        b();
    } catch (...) {
        own = std::current_exception();
    }
    if (other.joinable())
        other.join();
    if (own)
        std::rethrow_exception(own);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zarn

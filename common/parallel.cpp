/*
 * Spreads calls over helper threads and the calling thread, which takes its own share of the work.
 * Exceptions are caught on the thread where they occur, kept until the helpers are joined, and
 * only then rethrown to the caller. The helpers use the caller's locals by reference, so no
 * function may return before joining them.
 */
#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace zarn {

std::thread StartThread(std::function<void()> run) {
    return std::thread(std::move(run));
}

void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t perThread,
                  const ThreadStarter& start) {
    // Rounds down: with perThread 4, 7 calls stay on this thread and 8 get two. The inner max
    // prevents division by zero.
    const std::size_t threads = std::min(kMaxThreads, count / std::max<std::size_t>(1, perThread));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        // fetch_add hands out each index once, so faster threads simply take more.
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
                // Makes the next fetch in every thread end its loop; only the first exception is
                // kept.
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        // Reserved before any thread starts, so push_back cannot fail on allocation and destroy a
        // running thread, which would terminate the program.
        pool.reserve(threads - 1);
        for (std::size_t t = 1; t < threads; ++t)
            pool.push_back(start(run));
    } catch (...) {
        // No more threads to be had: those started and this one make the rest of the calls.
    }
    run();
    for (auto& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

void ForEachIndexInChunks(std::size_t count, std::size_t chunk, const std::function<void(std::size_t)>& work,
                          const ThreadStarter& start) {
    chunk = std::max<std::size_t>(1, chunk);
    // Rounds up so the short last chunk counts: 10 in chunks of 4 gives 0-3, 4-7 and 8-9.
    ForEachIndex((count + chunk - 1) / chunk,
                 [&](std::size_t c) {
                     for (std::size_t i = c * chunk; i < std::min(count, (c + 1) * chunk); ++i)
                         work(i);
                 },
                 1, start);
}

void RunBoth(const std::function<void()>& a, const std::function<void()>& b, const ThreadStarter& start) {
    // Needs no lock: the helper writes it and this thread reads it after the join.
    std::exception_ptr failure;
    std::thread other;
    bool started = false;
    try {
        other = start([&] {
            try {
                a();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        started = true;
    } catch (...) {
    }
    if (!started) {
        // No thread to be had: one after the other.
        try {
            a();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Held back so that the join still happens when b throws.
    std::exception_ptr own;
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

/*
 * Tests the helpers that share work among threads, ForEachIndex, ForEachIndexInChunks and RunBoth,
 * for three promises: the work is done exactly once, a thread that cannot be started does not lose
 * work, and no thread is still running on return. FailingStarter takes the place of the normal
 * thread start and refuses at a chosen point. It is passed with std::ref, so the counters read
 * after the call are those the threads changed.
 */
#include "common/parallel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

using namespace zarn;

namespace {

// Starts threads as the system does until the `failAt`-th start (from 0), which throws as
// std::thread does when no thread is to be had; counts the threads started and those still running.
struct FailingStarter {
    explicit FailingStarter(int failAt) : failAt(failAt) {}
    // The check comes before the count, so failAt 0 refuses the first start, and a refusal leaves
    // started unchanged, which makes later attempts fail too. The thread holds a pointer to this
    // object, so the starter has to outlive it. running is atomic because the new threads change
    // it.
    std::thread operator()(std::function<void()> run) {
        if (started == failAt)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        ++started;
        return std::thread([this, run = std::move(run)] {
            ++running;
            run();
            --running;
        });
    }
    int failAt;
    int started = 0;
    std::atomic<int> running{0};
};

// How often each index was called.
std::vector<int> Calls(std::size_t count,
                       const std::function<void(const std::function<void(std::size_t)>&)>& share) {
    // Each index has its own atomic counter, so an index called by two threads at once shows up as
    // 2 and a skipped one as 0. The vector gets its full size here because atomics cannot be
    // moved.
    std::vector<std::atomic<int>> calls(count);
    share([&](std::size_t i) { ++calls[i]; });
    std::vector<int> out;
    for (auto& c : calls)
        out.push_back(c.load());
    return out;
}

} // namespace

TEST(ForEachIndex, EveryIndexIsCalledOnceWhateverTheThreads) {
    const struct {
        // The counts lie around the limit of 4 calls per thread: none, fewer than two full shares
        // (7), exactly two (8) and many more.
        std::size_t count, perThread;
    } cases[] = {{0, 4}, {1, 4}, {7, 4}, {8, 4}, {1000, 1}, {1000, 4}, {100000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " calls, " + std::to_string(c.perThread) + " per thread");
        EXPECT_EQ(Calls(c.count, [&](const auto& work) { ForEachIndex(c.count, work, c.perThread); }),
                  std::vector<int>(c.count, 1));
        EXPECT_EQ(Calls(c.count, [&](const auto& work) { ForEachIndexInChunks(c.count, 128, work); }),
                  std::vector<int>(c.count, 1));
    }
}

TEST(ForEachIndex, ThreadThatCannotBeStartedIsDoneWithoutAndTheOthersAreJoined) {
    for (int failAt : {0, 1, 5}) {
        SCOPED_TRACE("the start of thread " + std::to_string(failAt) + " fails");
        FailingStarter starter(failAt);
        std::vector<std::atomic<int>> calls(5000);
        ForEachIndex(
            calls.size(), [&](std::size_t i) { ++calls[i]; }, 1, std::ref(starter));
        // Equality shows that the starts went on up to the refused one: with failAt 5, five
        // threads ran beside the caller.
        EXPECT_EQ(starter.started, failAt);
        EXPECT_EQ(starter.running.load(), 0) << "every started thread has ended on return";
        for (std::size_t i = 0; i < calls.size(); ++i)
            ASSERT_EQ(calls[i].load(), 1) << "index " << i;
    }
}

TEST(ForEachIndex, ExceptionOfACallIsThrownAgainAfterTheOthersEnded) {
    FailingStarter starter(3); // a thread that cannot be started changes nothing of it either
    std::atomic<int> inside{0};
    EXPECT_THROW(ForEachIndex(
                     1000,
                     [&](std::size_t i) {
                         // The counter is lowered before the throw, so the failing call leaves
                         // nothing behind, and a value other than 0 after return would mean that
                         // another call is still inside.
                         ++inside;
                         std::this_thread::yield();
                         --inside;
                         if (i == 10)
                             throw std::runtime_error("call 10");
                     },
                     1, std::ref(starter)),
                 std::runtime_error);
    EXPECT_EQ(inside.load(), 0) << "no call is still running on return";
    EXPECT_EQ(starter.running.load(), 0);
}

TEST(RunBoth, BothAreCalledAlsoWithoutAThreadAndBsExceptionComesFirst) {
    for (int failAt : {0, 1}) {
        SCOPED_TRACE(failAt == 0 ? "no thread to be had" : "a thread");
        FailingStarter starter(failAt);
        std::vector<char> order;
        // The two functions may run on different threads, and push_back on a shared vector needs
        // the lock.
        std::mutex lock;
        auto note = [&](char c) {
            std::lock_guard<std::mutex> hold(lock);
            order.push_back(c);
        };
        RunBoth([&] { note('a'); }, [&] { note('b'); }, std::ref(starter));
        // With a thread the order is open, so the letters are compared without it. Without one, a
        // has to come before b.
        EXPECT_EQ(std::multiset<char>(order.begin(), order.end()), (std::multiset<char>{'a', 'b'}));
        if (failAt == 0) {
            EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
        }

        bool bCalled = false;
        try {
            // The types differ on purpose: a throws logic_error, which the catch for runtime_error
            // does not take, so the test fails if the exception of a comes out. bCalled shows that
            // b ran although a threw.
            RunBoth([] { throw std::logic_error("a"); },
                    [&] {
                        bCalled = true;
                        throw std::runtime_error("b");
                    },
                    std::ref(starter));
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "b");
        }
        EXPECT_TRUE(bCalled);
        EXPECT_EQ(starter.running.load(), 0);
    }
}

// The batch's worker pool: answers in request order whatever order the work finishes in, never
// more requests in flight than the window, jobs that wait for the answers ahead of them (the calls
// that share files) one at a time in order, and nothing waiting starts after a failed delivery.

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ordered_workers.hpp"

namespace {

using vexamor::cli::OrderedWorkers;

TEST(OrderedWorkers, AnswersComeInSubmissionOrderWithinTheWindow) {
    for (const unsigned workers : {1u, 2u, 4u}) {
        std::vector<std::string> delivered;
        std::atomic<int> in_flight{0};
        std::atomic<int> most_in_flight{0};
        constexpr std::size_t window = 8;
        OrderedWorkers pool(workers, window, [&](const std::vector<std::string>& results) {
            delivered.insert(delivered.end(), results.begin(), results.end());
            in_flight -= static_cast<int>(results.size());
            return results.size();
        });
        std::mt19937 generator(workers);
        for (int i = 0; i < 300; ++i) {
            const int pause = static_cast<int>(generator() % 200);
            ++in_flight;
            most_in_flight = std::max(most_in_flight.load(), in_flight.load());
            ASSERT_TRUE(pool.submit([i, pause] {
                std::this_thread::sleep_for(std::chrono::microseconds(pause));
                return std::to_string(i);
            }));
        }
        ASSERT_TRUE(pool.finish());
        ASSERT_EQ(delivered.size(), 300u);
        for (int i = 0; i < 300; ++i) EXPECT_EQ(delivered[i], std::to_string(i));
        EXPECT_LE(most_in_flight.load(), static_cast<int>(window) + 1) << workers;
    }
}

TEST(OrderedWorkers, AFailedDeliveryStopsTheRun) {
    int delivered = 0;
    OrderedWorkers pool(2, 4, [&](const std::vector<std::string>& results) {
        std::size_t taken = 0;
        while (taken < results.size() && delivered < 2) ++taken, ++delivered;
        return taken;
    });
    bool accepted = true;
    int submitted = 0;
    while (accepted && submitted < 1000) {
        accepted = pool.submit([] { return std::string("x"); });
        ++submitted;
    }
    EXPECT_FALSE(accepted && pool.finish());
    EXPECT_EQ(pool.delivered(), 2u);
    EXPECT_LT(submitted, 1000);
}

// Job i waits until the i results before it are delivered; the delivery of result 3 fails, so
// jobs 0 to 3 run and no later one starts, however many workers are free.
TEST(OrderedWorkers, NoWaitingJobStartsAfterAFailedDelivery) {
    std::atomic<int> ran{0};
    {
        OrderedWorkers pool(4, 64, [](const std::vector<std::string>& results) {
            std::size_t whole = 0;
            while (whole < results.size() && results[whole] != "3") ++whole;
            return whole;
        });
        for (int i = 0; i < 40; ++i) {
            if (!pool.submit([&pool, &ran, i] {
                    if (!pool.wait_delivered(static_cast<std::uint64_t>(i))) return std::string("skipped");
                    ++ran;
                    return std::to_string(i);
                }))
                break;
        }
        EXPECT_FALSE(pool.finish());
        EXPECT_EQ(pool.delivered(), 3u);
    }
    EXPECT_EQ(ran.load(), 4);
}

TEST(OrderedWorkers, JobsWaitingForTheResultsAheadRunOneAtATimeInOrder) {
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    OrderedWorkers pool(4, 16, [](const std::vector<std::string>& results) { return results.size(); });
    std::mt19937 generator(7);
    for (int i = 0; i < 200; ++i) {
        const int pause = static_cast<int>(generator() % 100);
        if (i % 3 == 0) {
            ASSERT_TRUE(pool.submit([&, i] {
                if (!pool.wait_delivered(static_cast<std::uint64_t>(i))) return std::string();
                if (++running > 1) overlapped = true;
                order.push_back(i);  // no other waiting job runs meanwhile
                --running;
                return std::string();
            }));
        } else {
            ASSERT_TRUE(pool.submit([pause] {
                std::this_thread::sleep_for(std::chrono::microseconds(pause));
                return std::string();
            }));
        }
    }
    ASSERT_TRUE(pool.finish());
    EXPECT_FALSE(overlapped.load());
    ASSERT_EQ(order.size(), 67u);
    for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(3 * k));
}

}  // namespace

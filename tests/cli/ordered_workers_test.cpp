// The batch's worker pool: answers in request order whatever order the work finishes in, never
// more requests in flight than the window, and in-order turns for the calls that share files.

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ordered_workers.hpp"

namespace {

using vexamor::cli::InOrderTurns;
using vexamor::cli::OrderedWorkers;

TEST(OrderedWorkers, AnswersComeInSubmissionOrderWithinTheWindow) {
    for (const unsigned workers : {1u, 2u, 4u}) {
        std::vector<std::string> delivered;
        std::atomic<int> in_flight{0};
        std::atomic<int> most_in_flight{0};
        constexpr std::size_t window = 8;
        OrderedWorkers pool(workers, window, [&](const std::string& result) {
            delivered.push_back(result);
            --in_flight;
            return true;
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
    OrderedWorkers pool(2, 4, [&](const std::string&) { return ++delivered < 3; });
    bool accepted = true;
    int submitted = 0;
    while (accepted && submitted < 1000) {
        accepted = pool.submit([] { return std::string("x"); });
        ++submitted;
    }
    EXPECT_FALSE(accepted && pool.finish());
    EXPECT_EQ(delivered, 3);
    EXPECT_LT(submitted, 1000);
}

TEST(InOrderTurns, CallsRunInTicketOrderAcrossWorkers) {
    InOrderTurns turns;
    std::vector<int> order;
    OrderedWorkers pool(4, 16, [](const std::string&) { return true; });
    std::mt19937 generator(7);
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) {
            const auto ticket = turns.take_ticket();
            const int pause = static_cast<int>(generator() % 100);
            ASSERT_TRUE(pool.submit([&turns, &order, ticket, i, pause] {
                std::this_thread::sleep_for(std::chrono::microseconds(100 - pause));
                return turns.run_in_turn(ticket, [&] {
                    order.push_back(i);  // only one call at a time runs here
                    return std::string();
                });
            }));
        } else {
            ASSERT_TRUE(pool.submit([] { return std::string(); }));
        }
    }
    ASSERT_TRUE(pool.finish());
    ASSERT_EQ(order.size(), 67u);
    for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(3 * k));
}

}  // namespace

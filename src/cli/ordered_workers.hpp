#pragma once
// Requests answered by several worker threads, answers handed on strictly in request order, with
// a bounded number of requests in flight: the batch's memory does not grow with its input.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexamor::cli {

class OrderedWorkers {
public:
    using Job = std::function<std::string()>;
    // Receives each job's result in submission order, on the submitting thread; false stops the
    // run (the answers can no longer be written).
    using Deliver = std::function<bool(const std::string&)>;

    // `workers` >= 1 threads; at most `window` jobs submitted and not yet delivered.
    OrderedWorkers(unsigned workers, std::size_t window, Deliver deliver);
    ~OrderedWorkers();
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // Queues `job`, first delivering finished results while the window is full. False once a
    // delivery has failed; the job is then not run.
    bool submit(Job job);
    // Delivers every remaining result in order; false when a delivery failed.
    bool finish();

private:
    struct Slot {
        Job job;
        std::string result;
        bool done = false;
    };

    void work();
    // Delivers finished results at the head; with `wait_for_one`, first waits until the head is done.
    bool deliver_ready(std::unique_lock<std::mutex>& lock, bool wait_for_one);

    Deliver deliver_;
    std::size_t window_;
    std::mutex mutex_;
    std::condition_variable job_queued_;
    std::condition_variable job_done_;
    std::deque<Slot> slots_;          // submitted and not yet delivered, in order
    std::deque<Slot*> queue_;         // submitted and not yet taken by a worker
    bool stopping_ = false;
    bool delivery_failed_ = false;
    std::vector<std::thread> threads_;
};

// Runs the calls that must keep their input order (settings and log commands) one at a time, in
// the order their tickets were taken, whichever worker runs them.
class InOrderTurns {
public:
    // Taken in input order on the submitting thread.
    std::uint64_t take_ticket() { return next_ticket_++; }
    // Waits for the ticket's turn, runs `call`, then passes the turn on.
    std::string run_in_turn(std::uint64_t ticket, const std::function<std::string()>& call);

private:
    std::uint64_t next_ticket_ = 0;
    std::uint64_t serving_ = 0;
    std::mutex mutex_;
    std::condition_variable turn_passed_;
};

}  // namespace vexamor::cli

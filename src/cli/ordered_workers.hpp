#pragma once
// Requests answered by several worker threads, answers written by one writer thread strictly in
// request order, with a bounded number of requests in flight: the batch's memory does not grow
// with its input, and an answer is written as soon as it and every answer before it are ready.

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
    // Receives finished results in submission order, several at a time, on the writer thread;
    // answers how many of them it delivered whole. Fewer than given stops the run: no job that
    // has not started yet will start.
    using Deliver = std::function<std::size_t(const std::vector<std::string>& results)>;

    // `workers` >= 1 threads; at most `window` jobs submitted and not yet delivered.
    OrderedWorkers(unsigned workers, std::size_t window, Deliver deliver);
    // Jobs not started by now are dropped; running ones finish first.
    ~OrderedWorkers();
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // Queues `job`, waiting while the window is full. False once a delivery has failed; the job
    // is then not queued.
    bool submit(Job job);
    // Waits until every submitted result is delivered; false when a delivery failed.
    bool finish();
    // For a job that must not start before the results submitted ahead of it are delivered (a
    // command with a side effect): waits until the first `count` results are delivered. False
    // when a delivery failed or the pool is going: the job must not run then.
    bool wait_delivered(std::uint64_t count);
    // Results delivered so far, counted from the first.
    std::uint64_t delivered();

private:
    struct Slot {
        Job job;
        std::string result;
        bool done = false;
    };

    void work();
    void write();

    Deliver deliver_;
    std::size_t window_;
    std::mutex mutex_;
    std::condition_variable job_queued_;  // workers wait here
    std::condition_variable job_done_;    // the writer waits here
    std::condition_variable progress_;    // submit, finish and wait_delivered wait here
    std::deque<Slot> slots_;              // submitted and not yet delivered, in order
    std::deque<Slot*> queue_;             // submitted and not yet taken by a worker
    std::uint64_t delivered_ = 0;
    bool closing_ = false;
    bool delivery_failed_ = false;
    std::vector<std::thread> threads_;
    std::thread writer_;
};

}  // namespace vexamor::cli

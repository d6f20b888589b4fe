/*
 * Runs submitted jobs on a fixed set of worker threads and hands their results to one writer
 * thread in submission order. submit appends a slot to slots_ and a pointer to it to queue_. A
 * worker pops the pointer, runs the job without the lock and marks the slot done. The writer
 * passes the finished prefix of slots_ to deliver_. One mutex guards all of this state. A short
 * delivery sets delivery_failed_, after which no worker takes another job and every later submit
 * or wait returns false.
 */
#include "ordered_workers.hpp"

#include <algorithm>

namespace vexamor::cli {

OrderedWorkers::OrderedWorkers(unsigned workers, std::size_t window, Deliver deliver)
    : deliver_(std::move(deliver)), window_(std::max<std::size_t>(window, 1)) {
    threads_.reserve(std::max(workers, 1u));
    // A request for zero workers still starts one, so every queued job has a thread to run it.
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) threads_.emplace_back([this] { work(); });
    writer_ = std::thread([this] { write(); });
}

OrderedWorkers::~OrderedWorkers() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    job_queued_.notify_all();
    job_done_.notify_all();
    progress_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    writer_.join();
}

void OrderedWorkers::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        job_queued_.wait(lock, [this] { return closing_ || delivery_failed_ || !queue_.empty(); });
        // A worker woken by closing_ returns even while jobs remain queued; those jobs never run.
        if (closing_ || delivery_failed_) return;
        Slot* slot = queue_.front();
        queue_.pop_front();
        lock.unlock();
        std::string result = slot->job();
        lock.lock();
        slot->result = std::move(result);
        slot->job = nullptr;
        slot->done = true;
        // Only a finished head slot lets the writer deliver anything, so only then is it woken; a
        // later slot that finishes first is collected when the head completes.
        if (slot == &slots_.front()) job_done_.notify_one();
    }
}

void OrderedWorkers::write() {
    std::vector<std::string> ready;
    std::unique_lock lock(mutex_);
    for (;;) {
        job_done_.wait(lock, [this] {
            return closing_ || delivery_failed_ || (!slots_.empty() && slots_.front().done);
        });
        if (closing_ || delivery_failed_) return;
        // Every finished result at the head goes out in one delivery; the slots stay counted in
        // the window until it is done.
        ready.clear();
        for (Slot& slot : slots_) {
            if (!slot.done) break;
            ready.push_back(std::move(slot.result));
        }
        lock.unlock();
        // The lock is released so that workers and submit go on while the sink writes; min keeps a
        // count above the batch size from inflating delivered_.
        const std::size_t delivered = std::min(deliver_(ready), ready.size());
        lock.lock();
        // Slots leave the window only after their delivery, so they still count against it while
        // being written; after a short delivery the undelivered ones are dropped too.
        for (std::size_t i = 0; i < ready.size(); ++i) slots_.pop_front();
        delivered_ += delivered;
        if (delivered < ready.size()) {
            delivery_failed_ = true;
            job_queued_.notify_all();
        }
        progress_.notify_all();
    }
}

bool OrderedWorkers::submit(Job job) {
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [this] { return delivery_failed_ || slots_.size() < window_; });
    if (delivery_failed_) return false;
    // std::deque keeps element addresses stable when pushing and popping at the ends.
    slots_.push_back(Slot{std::move(job), {}, false});
    queue_.push_back(&slots_.back());
    job_queued_.notify_one();
    return true;
}

bool OrderedWorkers::finish() {
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [this] { return delivery_failed_ || slots_.empty(); });
    return !delivery_failed_;
}

bool OrderedWorkers::wait_delivered(std::uint64_t count) {
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return closing_ || delivery_failed_ || delivered_ >= count; });
    return !closing_ && !delivery_failed_;
}

std::uint64_t OrderedWorkers::delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
}

}  // namespace vexamor::cli

#include "ordered_workers.hpp"

namespace vexamor::cli {

OrderedWorkers::OrderedWorkers(unsigned workers, std::size_t window, Deliver deliver)
    : deliver_(std::move(deliver)), window_(window < 1 ? 1 : window) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < (workers < 1 ? 1 : workers); ++i) threads_.emplace_back([this] { work(); });
}

OrderedWorkers::~OrderedWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Queued jobs still run: one of them may hold the turn another running job waits for.
        stopping_ = true;
    }
    job_queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void OrderedWorkers::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        job_queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Slot* slot = queue_.front();
        queue_.pop_front();
        lock.unlock();
        std::string result = slot->job();
        lock.lock();
        slot->result = std::move(result);
        slot->job = nullptr;
        slot->done = true;
        job_done_.notify_all();
    }
}

bool OrderedWorkers::deliver_ready(std::unique_lock<std::mutex>& lock, bool wait_for_one) {
    if (wait_for_one) job_done_.wait(lock, [this] { return slots_.front().done; });
    while (!slots_.empty() && slots_.front().done && !delivery_failed_) {
        std::string result = std::move(slots_.front().result);
        slots_.pop_front();
        lock.unlock();
        const bool delivered = deliver_(result);
        lock.lock();
        if (!delivered) delivery_failed_ = true;
    }
    return !delivery_failed_;
}

bool OrderedWorkers::submit(Job job) {
    std::unique_lock lock(mutex_);
    if (!deliver_ready(lock, false)) return false;
    while (slots_.size() >= window_) {
        if (!deliver_ready(lock, true)) return false;
    }
    // std::deque keeps element addresses stable when pushing and popping at the ends.
    slots_.push_back(Slot{std::move(job), {}, false});
    queue_.push_back(&slots_.back());
    job_queued_.notify_one();
    return true;
}

bool OrderedWorkers::finish() {
    std::unique_lock lock(mutex_);
    while (!slots_.empty()) {
        if (!deliver_ready(lock, true)) return false;
    }
    return true;
}

std::string InOrderTurns::run_in_turn(std::uint64_t ticket, const std::function<std::string()>& call) {
    std::unique_lock lock(mutex_);
    turn_passed_.wait(lock, [&] { return serving_ == ticket; });
    lock.unlock();
    std::string result;
    try {
        result = call();
    } catch (...) {
        lock.lock();
        ++serving_;
        turn_passed_.notify_all();
        throw;
    }
    lock.lock();
    ++serving_;
    turn_passed_.notify_all();
    return result;
}

}  // namespace vexamor::cli

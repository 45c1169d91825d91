/*
 * Passes jobs through one deque to a loop on the worker's thread, or runs them inline when there
 * is no thread to join. The mutex guards the deque, the flags and the wake counter, but is let go
 * while a job or the idle job runs, so jobs may post more work. wake_ rouses the loop; done_
 * rouses run() and waitIdle(), which check their own conditions again.
 */
#include "sdk/analytics/AnalyticsWorker.h"

namespace mb {

AnalyticsWorker::AnalyticsWorker(bool ownThread, std::function<bool()> idle)
    : idle_(std::move(idle)) {
    if (ownThread) thread_ = std::thread([this] { loop(); });
}

AnalyticsWorker::~AnalyticsWorker() {
    stop();
}

void AnalyticsWorker::post(std::function<void()> job) {
    if (!thread_.joinable()) {
        job();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void AnalyticsWorker::run(const std::function<void()>& job) {
    if (!thread_.joinable()) {
        job();
        return;
    }
    bool ran = false;
    // The captures are references to this stack frame, which holds because run() does not return
    // before `ran` is set. Calling run() from a job on the worker's thread would wait for ever, as
    // the loop could not reach the new job.
    post([&] {
        job();
        const std::lock_guard<std::mutex> lock(mutex_);
        ran = true;
        done_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return ran; });
}

void AnalyticsWorker::wakeIdle() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++wakes_;
        idleWanted_ = true;
    }
    wake_.notify_one();
}

void AnalyticsWorker::waitIdle() {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return jobs_.empty() && !idleWanted_ && !busy_; });
}

void AnalyticsWorker::stop() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void AnalyticsWorker::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !jobs_.empty() || idleWanted_ || stopping_; });
        if (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            job();
            lock.lock();
        } else if (stopping_) {
            return;
        } else {
            // If wakes_ is 3 here and wakeIdle() makes it 4 during idle_(), a false result is out
            // of date and idleWanted_ stays set.
            const unsigned wakes = wakes_;
            busy_ = true;
            lock.unlock();
            const bool more = idle_();
            lock.lock();
            // A wake while it ran asks for another round.
            if (!more && wakes == wakes_) idleWanted_ = false;
        }
        busy_ = false;
        if (jobs_.empty() && !idleWanted_) done_.notify_all();
    }
}

}  // namespace mb

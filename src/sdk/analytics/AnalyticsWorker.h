#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace mb {

// Runs the analytics client's jobs one at a time, in the order they were handed in: on a thread
// of its own, so that a sync to disk never holds up the caller's frame, or, without one, at once
// on the caller's thread. While no job waits, the idle job runs again and again, as long as it
// returns true and until a job comes (how a backlog drains between the caller's jobs).
class AnalyticsWorker {
public:
    AnalyticsWorker(bool ownThread, std::function<bool()> idle);
    // Finishes the jobs handed in, then stops the thread.
    ~AnalyticsWorker();
    AnalyticsWorker(const AnalyticsWorker&) = delete;
    AnalyticsWorker& operator=(const AnalyticsWorker&) = delete;

    // Runs `job` after those handed in before it, without waiting for it.
    void post(std::function<void()> job);
    // Runs `job` after those handed in before it and returns once it has run.
    void run(const std::function<void()>& job);
    // From now on, whenever no job waits, runs the idle job until it returns false; without a
    // thread of its own, nothing (the caller drives the work itself).
    void wakeIdle();
    // Returns once no job waits or runs and the idle job has nothing more to do.
    void waitIdle();
    // Finishes the jobs handed in and stops the thread; later jobs run at once on the caller's.
    void stop();

private:
    void loop();

    const std::function<bool()> idle_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>> jobs_;
    unsigned wakes_ = 0;       // wakeIdle() calls so far
    bool idleWanted_ = false;  // the idle job has more to do
    bool busy_ = false;        // a job or the idle job is running
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace mb

/*
 * Callers queue a job and sleep on workDone while a detached worker takes it, runs it and marks it
 * done. One mutex guards the queue, the counters, the stuck keys and the flags of every job, and
 * it is released only while a job runs or a thread waits.
 */
#include "platform/dos/deadline.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace platform::dos {

namespace {

struct Job {
    std::function<void()> work;
    std::string key;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

// Lives for the whole process and is never destroyed: a worker stuck in the
// kernel at exit must not find its mutex gone.
struct Pool {
    std::mutex lock;
    std::condition_variable workArrived;
    std::condition_variable workDone;
    std::deque<std::shared_ptr<Job>> queue;
    std::set<std::string> stuckKeys;
    int idle = 0;
    int threads = 0;
    std::chrono::milliseconds limit{1000};
};

// Enough for a few stuck mounts at once with workers to spare.
constexpr int kMaxThreads = 8;

Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

void workerLoop() {
    Pool& p = pool();
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        ++p.idle;
        p.workArrived.wait(hold, [&] { return !p.queue.empty(); });
        --p.idle;
        auto job = p.queue.front();
        p.queue.pop_front();
        job->started = true;
        // Work runs unlocked; otherwise one hung call would block every other caller, and no
        // deadline could be kept.
        hold.unlock();
        job->work();
        hold.lock();
        job->done = true;
        // The key opens again once the late call has returned.
        if (job->abandoned) p.stuckKeys.erase(job->key);
        // Callers share one condition variable, so all are woken and each checks its own job.
        p.workDone.notify_all();
    }
}

} // namespace

bool runWithDeadline(const std::string& key, std::function<void()> work,
                     std::chrono::milliseconds limit) {
    Pool& p = pool();
    auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> hold(p.lock);
    if (p.stuckKeys.count(key)) return false;
    if (p.idle == 0) {
        if (p.threads >= kMaxThreads) return false;
        try {
            // The new worker blocks on the mutex until this caller waits below, by which time the
            // job is queued and the thread counted.
            std::thread(workerLoop).detach();
        } catch (const std::system_error&) {
            return false;
        }
        ++p.threads;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->key = key;
    p.queue.push_back(job);
    p.workArrived.notify_one();
    if (p.workDone.wait_until(hold, until, [&] { return job->done; })) return true;
    // A job still queued at the deadline is withdrawn and never runs, so its key stays usable. A
    // started one cannot be stopped: its key is barred until the worker comes back.
    if (!job->started) {
        std::erase(p.queue, job);
    } else {
        job->abandoned = true;
        p.stuckKeys.insert(key);
    }
    return false;
}

std::chrono::milliseconds queryDeadline() {
    std::lock_guard<std::mutex> hold(pool().lock);
    return pool().limit;
}

void setQueryDeadline(std::chrono::milliseconds limit) {
    std::lock_guard<std::mutex> hold(pool().lock);
    pool().limit = limit;
}

} // namespace platform::dos

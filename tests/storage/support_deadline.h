#pragma once

// Runs a call that a regression could make wait for ever (opening a named pipe, reading a
// device without end) on a thread of its own, so that the test fails instead of hanging. A call
// still running at the deadline is left behind; the test reports it and the process ends with
// the test run.

#include <chrono>
#include <future>
#include <memory>
#include <thread>

template <typename Call> bool finishes_within(std::chrono::milliseconds deadline, Call call)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([call = std::move(call), done]() mutable {
        call();
        done->set_value();
    }).detach();
    return finished.wait_for(deadline) == std::future_status::ready;
}

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

// For calls that must run on the test's own thread (widgets): when the guarded scope has not
// ended by the deadline, the test program reports the hang and ends with a failure.
class HangGuard {
public:
    HangGuard(std::chrono::milliseconds deadline, const char *what)
        : watcher_([this, deadline, what] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_condition_.wait_for(lock, deadline, [this] { return done_; })) {
                std::fprintf(stderr, "FAIL! : %s did not finish within the deadline\n", what);
                std::fflush(stderr);
                std::_Exit(1);
            }
        })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_condition_.notify_all();
        watcher_.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_condition_;
    bool done_ = false;
    std::thread watcher_;
};

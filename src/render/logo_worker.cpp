/*
 * Runs tasks one at a time, in the order they were queued, on a thread that is made on first use
 * and kept until the program ends. Callers push tasks into a queue guarded by a mutex and get a
 * future for each. Where that thread is missing or is itself the caller, the task runs before the
 * call returns.
 */
#include "render/logo_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

class LogoWorker {
public:
    LogoWorker()
    {
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error &) {
        }
    }
    ~LogoWorker()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    LogoWorker(const LogoWorker &) = delete;
    LogoWorker &operator=(const LogoWorker &) = delete;

    bool available() const
    {
        // A task that handed over another one to its own thread and waited for it would wait
        // forever, so the thread itself counts as unavailable.
        return thread_.joinable() && std::this_thread::get_id() != thread_.get_id();
    }

    std::future<void> run(std::function<void()> task)
    {
        std::packaged_task<void()> packaged(std::move(task));
        std::future<void> done = packaged.get_future();
        if (!available()) {
            packaged();
            return done;
        }
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(packaged));
        }
        wake_.notify_one();
        return done;
    }

private:
    void serve()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                // An empty queue here means the worker is stopping; tasks still queued at that
                // moment run first, so their futures are fulfilled.
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

LogoWorker &logo_worker()
{
    static LogoWorker worker;
    return worker;
}

} // namespace

std::future<void> run_on_logo_worker(std::function<void()> task)
{
    return logo_worker().run(std::move(task));
}

bool logo_worker_available()
{
    return logo_worker().available();
}

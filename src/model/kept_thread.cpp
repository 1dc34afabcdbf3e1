/*
 * Runs queued tasks in order on one long-lived thread; if starting it fails, thread_ stays
 * unjoinable and available() reports false.
 */
#include "model/kept_thread.h"

#include <system_error>

KeptThread::KeptThread()
{
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error &) {
    }
}

KeptThread::~KeptThread()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool KeptThread::available() const
{
    return thread_.joinable() && std::this_thread::get_id() != thread_.get_id();
}

void KeptThread::hand_over(std::function<void()> task)
{
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void KeptThread::serve()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Once the wait ends, an empty queue means stopping_ is set, so remaining tasks finish
            // first.
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs unlocked, so hand_over is not blocked meanwhile.
        task();
    }
}

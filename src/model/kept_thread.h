#pragma once

// One thread kept for the whole run, for work that goes on beside the calling thread. A thread
// made anew for each piece of work costs about as much as small work itself, and each new one
// may bring the allocator a memory arena of its own; a kept thread pays that once.
//
//   Waited<R> run(task)
//       Runs the task on the kept thread after those handed over before it, in order, and
//       gives what waits for its end (and carries its result, or what it threw). Where no
//       thread can be made, or when called on the kept thread itself, the task runs at once,
//       here.
//   bool available()
//       Whether a task handed over now would run beside the calling thread.
//
// Tasks still waiting when the program ends are run before the thread is joined.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// A future that, like one of std::async, waits for its task when it is let go unused, so that
// a task handed over never outlives what it reads, whatever way the caller leaves.
template <typename T> class Waited {
public:
    Waited() = default;
    explicit Waited(std::future<T> future)
        : future_(std::move(future))
    {
    }
    Waited(Waited &&) noexcept = default;
    Waited &operator=(Waited &&other) noexcept
    {
        wait();
        future_ = std::move(other.future_);
        return *this;
    }
    ~Waited() { wait(); }

    bool valid() const { return future_.valid(); }
    T get() { return future_.get(); }
    void wait() const
    {
        if (future_.valid())
            future_.wait();
    }

private:
    std::future<T> future_;
};

class KeptThread {
public:
    KeptThread();
    ~KeptThread();
    KeptThread(const KeptThread &) = delete;
    KeptThread &operator=(const KeptThread &) = delete;

    bool available() const;

    template <typename Task> auto run(Task task) -> Waited<decltype(task())>
    {
        using Outcome = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<Outcome()>>(std::move(task));
        Waited<Outcome> done(packaged->get_future());
        if (!available())
            (*packaged)();
        else
            hand_over([packaged] { (*packaged)(); });
        return done;
    }

private:
    void hand_over(std::function<void()> task);
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

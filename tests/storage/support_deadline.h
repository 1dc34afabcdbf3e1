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

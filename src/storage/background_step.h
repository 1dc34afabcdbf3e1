#pragma once

// A step that can fail, run on a thread of its own while the caller goes on; its outcome is
// collected with get(), which waits. The future never throws: anything the step throws (memory
// running out) arrives as its failure, so that every caller handles one kind of outcome.

#include <QString>

#include <exception>
#include <future>

#include "model/result.h"

template <typename Step> std::future<Status> start_in_background(Step step)
{
    return std::async(std::launch::async, [step = std::move(step)]() mutable -> Status {
        try {
            return step();
        } catch (const std::exception &e) {
            return Failure { QString::fromLocal8Bit(e.what()) };
        }
    });
}

#pragma once

// A step that can fail, run beside the caller on the one thread kept for the disk's slow steps
// (syncs above all, which the disk takes one at a time anyway), after the steps handed over
// before it; its outcome is collected with get(), which waits. The future never throws:
// anything the step throws (memory running out) arrives as its failure, so that every caller
// handles one kind of outcome.

#include <QString>

#include <exception>

#include "model/kept_thread.h"
#include "model/result.h"

KeptThread &disk_worker();

template <typename Step> Waited<Status> start_in_background(Step step)
{
    return disk_worker().run([step = std::move(step)]() mutable -> Status {
        try {
            return step();
        } catch (const std::exception &e) {
            return Failure { QString::fromLocal8Bit(e.what()) };
        }
    });
}

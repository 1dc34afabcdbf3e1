#pragma once

// One thread kept for the whole run, for the logo work that runs beside the calling thread: the
// largest of a new logo's three fits (receipt_page.cpp). A thread made anew for each logo costs
// the first page more than the work it takes over, and the memory that the kept thread's fits
// leave behind serves the next logo's (logo_ops.cpp keeps it per thread).
//
//   std::future<void> run_on_logo_worker(std::function<void()> task)
//       Runs the task on the kept thread after those handed over before it, and gives what
//       waits for its end (and carries what it threw). Where no thread can be made, or when
//       called on the kept thread itself, the task runs at once, here.
//   bool logo_worker_available()
//       Whether a task handed over now would run beside the calling thread: false on the kept
//       thread itself and where no thread could be made.

#include <functional>
#include <future>

std::future<void> run_on_logo_worker(std::function<void()> task);

bool logo_worker_available();

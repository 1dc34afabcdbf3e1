#pragma once

// A generation takes a few large buffers for a moment (the 11 MB page, its PNG, the history's
// bytes) and lets them go. glibc's allocator raises its threshold for serving large blocks from
// the heap each time one is freed, so after the first generation those buffers stay in the heap
// and the process keeps tens of megabytes it no longer uses. A fixed threshold of 1 MiB gives
// every large buffer back to the system as soon as it is freed; smaller ones are not affected.
// Called once at start, before any window, by the program and by the benchmarks that measure it.
void give_large_buffers_back_when_freed();

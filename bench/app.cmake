ledgerine_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_startup.cpp
    LIBS ledgerine_bench_support)

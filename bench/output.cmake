ledgerine_add_bench(bench_output SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_output.cpp
    LIBS ledgerine_bench_support)

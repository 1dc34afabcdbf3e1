ledgerine_add_bench(bench_first_generation
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_first_generation.cpp LIBS ledgerine_bench_support)

ledgerine_add_bench(bench_generate SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_generate.cpp
    LIBS ledgerine_bench_support)

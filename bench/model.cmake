ledgerine_add_bench(bench_model SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_model.cpp
    LIBS ledgerine_bench_support)

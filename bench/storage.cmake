ledgerine_add_bench(bench_storage SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_storage.cpp
    LIBS ledgerine_bench_support)

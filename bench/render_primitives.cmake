ledgerine_add_bench(bench_render_primitives SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_render_primitives.cpp
    LIBS ledgerine_bench_support)

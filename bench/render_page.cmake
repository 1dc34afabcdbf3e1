ledgerine_add_bench(bench_render_page SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_render_page.cpp
    LIBS ledgerine_bench_support)

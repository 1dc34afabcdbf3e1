ledgerine_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_startup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support_window.cpp LIBS ledgerine_app)

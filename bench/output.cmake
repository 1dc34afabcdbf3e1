ledgerine_add_bench(bench_output SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_output.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support_window.cpp
    LIBS ledgerine_app ledgerine_storage Qt6::Widgets)

ledgerine_add_bench(bench_storage SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_storage.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support_window.cpp
    LIBS ledgerine_app ledgerine_storage Qt6::Widgets)

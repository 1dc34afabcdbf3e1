# Compile settings shared by every Ledgerine target.
# Position-independent executables, as the distributions build them.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_library(ledgerine_common INTERFACE)
target_compile_features(ledgerine_common INTERFACE cxx_std_20)
target_compile_definitions(ledgerine_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(ledgerine_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(ledgerine_common INTERFACE -Wno-shadow-field-in-constructor)
    endif()
    if(LEDGERINE_WERROR)
        target_compile_options(ledgerine_common INTERFACE -Werror)
    endif()
    if(LEDGERINE_ASAN)
        target_compile_options(ledgerine_common INTERFACE
            -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(ledgerine_common INTERFACE -fsanitize=address,undefined)
    endif()
    # The hardening Debian's dpkg-buildflags gives its packages: checked string and memory
    # functions (they need optimisation, so not in Debug builds), stack protection, and a
    # read-only relocation table bound at start. Left out under the sanitizers, which bring
    # their own checks.
    if(LEDGERINE_HARDENING AND NOT LEDGERINE_ASAN AND NOT LEDGERINE_BUILD_FUZZ)
        target_compile_options(ledgerine_common INTERFACE
            $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>
            -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            target_link_options(ledgerine_common INTERFACE LINKER:-z,relro LINKER:-z,now)
        endif()
    endif()
elseif(MSVC)
    target_compile_options(ledgerine_common INTERFACE /W4 /utf-8)
    if(LEDGERINE_WERROR)
        target_compile_options(ledgerine_common INTERFACE /WX)
    endif()
endif()

# ledgerine_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable per test file, run on the offscreen platform in a fixed locale.
function(ledgerine_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ledgerine_common Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        LEDGERINE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        LEDGERINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# ledgerine_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(ledgerine_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ledgerine_common benchmark::benchmark ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE LEDGERINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# ledgerine_add_layer(<target> LIBS <targets...>)
# A layer library built from every .cpp/.h in the calling folder, so adding a file needs no list edit.
function(ledgerine_add_layer target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ledgerine_common ${ARG_LIBS})
endfunction()

# ledgerine_add_layer_tests(LIBS <targets...>)
# Every test_*.cpp in the calling folder becomes one test executable.
function(ledgerine_add_layer_tests)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/support_*.h)
    foreach(t ${tests})
        get_filename_component(name ${t} NAME_WE)
        ledgerine_add_test(${name} SOURCES ${t} ${support} LIBS ${ARG_LIBS})
    endforeach()
endfunction()

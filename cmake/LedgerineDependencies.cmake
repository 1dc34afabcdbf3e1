# SPDX-License-Identifier: GPL-3.0-or-later
# Every library the build needs, each with the oldest version it works with. A missing or too
# old library stops the configure step with one message that names the library, the version
# found, the version needed and the Debian package that provides it (Debian 12 has them all).

# ledgerine_require_version(<what> <found version> <needed> <package hint>)
function(ledgerine_require_version what found needed hint)
    if(NOT found)
        message(FATAL_ERROR "${what} ${needed} or newer is needed but was not found. ${hint}")
    elseif(found VERSION_LESS needed)
        message(FATAL_ERROR "${what} ${needed} or newer is needed, found ${found}. ${hint}")
    endif()
    message(STATUS "${what} ${found} (needs ${needed})")
endfunction()

# ledgerine_require_pkgconfig(<what> <prefix> <module> <needed> <hint>)
# A pkg-config module as the imported target PkgConfig::<prefix>.
macro(ledgerine_require_pkgconfig what prefix module needed hint)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
    ledgerine_require_version("${what}" "${${prefix}_VERSION}" ${needed} "${hint}")
endmacro()

find_package(Qt6 QUIET COMPONENTS Core Gui Widgets)
ledgerine_require_version("Qt" "${Qt6_VERSION}" 6.4
    "Install qt6-base-dev, or point CMAKE_PREFIX_PATH at a Qt 6.4 or newer kit.")
find_package(Freetype QUIET)
ledgerine_require_version("FreeType" "${FREETYPE_VERSION_STRING}" 2.12 "Install libfreetype-dev.")
find_package(ZLIB QUIET)
ledgerine_require_version("zlib" "${ZLIB_VERSION_STRING}" 1.2 "Install zlib1g-dev.")
find_package(nlohmann_json QUIET)
ledgerine_require_version("nlohmann-json" "${nlohmann_json_VERSION}" 3.11 "Install nlohmann-json3-dev.")
find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "pkg-config is needed to find qpdf. Install pkg-config (or pkgconf).")
endif()
ledgerine_require_pkgconfig("qpdf" QPDF libqpdf 11 "Install libqpdf-dev (Debian 12 has 11.3).")
ledgerine_require_pkgconfig("ISA-L" ISAL libisal 2.30 "Install libisal-dev.")
find_package(simdjson QUIET)
ledgerine_require_version("simdjson" "${simdjson_VERSION}" 3.0 "Install libsimdjson-dev.")
ledgerine_require_pkgconfig("HarfBuzz subset" HARFBUZZ_SUBSET harfbuzz-subset 6.0
    "Install libharfbuzz-dev.")

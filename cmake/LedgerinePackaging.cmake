# Install rules, desktop integration and the packages (CPack: .deb and .tar.gz on Linux).
# The installed program finds its pictures in <prefix>/share/ledgerine beside <prefix>/bin, so the
# rules below keep that layout on every prefix and in every package.

set(LEDGERINE_PACKAGE_MAINTAINER "Norvale <support@norvale.example>" CACHE STRING
    "Maintainer field of the Debian package")
set(LEDGERINE_HOMEPAGE "https://norvale.example/ledgerine" CACHE STRING "Project home page for the packages")

set(ledgerine_pictures ${PROJECT_SOURCE_DIR}/resources/icon.png ${PROJECT_SOURCE_DIR}/resources/splash.png)
set(ledgerine_linux_desktop OFF)
if(UNIX AND NOT APPLE)
    set(ledgerine_linux_desktop ON)
endif()

# The picture generator. Run `cmake --build <dir> --target ledgerine_art` after changing the art
# to rewrite resources/icon.png and resources/splash.png; a normal build never touches them.
if(ledgerine_linux_desktop)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make_art ${PROJECT_BINARY_DIR}/tools/make_art)
else()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make_art ${PROJECT_BINARY_DIR}/tools/make_art EXCLUDE_FROM_ALL)
endif()
set(ledgerine_art_env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
add_custom_target(ledgerine_art
    COMMAND ${ledgerine_art_env} $<TARGET_FILE:ledgerine_make_art> art ${PROJECT_SOURCE_DIR}/resources
    DEPENDS ledgerine_make_art
    COMMENT "Drawing resources/icon.png and resources/splash.png"
    VERBATIM)

if(APPLE)
    install(TARGETS ledgerine BUNDLE DESTINATION . RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${ledgerine_pictures} DESTINATION ledgerine.app/Contents/Resources)
elseif(WIN32)
    # A Windows build looks for its pictures beside the executable.
    install(TARGETS ledgerine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${ledgerine_pictures} DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
    install(TARGETS ledgerine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${ledgerine_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/ledgerine)
endif()

if(ledgerine_linux_desktop)
    # Menu icons in the freedesktop sizes, scaled from resources/icon.png at build time.
    set(icon_root ${PROJECT_BINARY_DIR}/icons/hicolor)
    set(icon_outputs "")
    foreach(size 16 24 32 48 64 128 256 512)
        list(APPEND icon_outputs ${icon_root}/${size}x${size}/apps/ledgerine.png)
    endforeach()
    add_custom_command(OUTPUT ${icon_outputs}
        COMMAND ${ledgerine_art_env} $<TARGET_FILE:ledgerine_make_art> icons
            ${PROJECT_SOURCE_DIR}/resources/icon.png ${icon_root}
        DEPENDS ledgerine_make_art ${PROJECT_SOURCE_DIR}/resources/icon.png
        COMMENT "Scaling icon.png into the desktop icon sizes"
        VERBATIM)
    add_custom_target(ledgerine_desktop_icons ALL DEPENDS ${icon_outputs})

    install(DIRECTORY ${icon_root}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/ledgerine.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/com.norvale.Ledgerine.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_PACKAGE_NAME ledgerine)
set(CPACK_PACKAGE_VENDOR Norvale)
set(CPACK_PACKAGE_CONTACT "${LEDGERINE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Smart receipt and invoice generator for small shops")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Ledgerine turns one form into a finished receipt or invoice. Fill in the\n"
    "business, the customer and up to eight items; it keeps the totals and the\n"
    "amount in words up to date and writes the document as a PNG picture and an\n"
    "A4 PDF.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${LEDGERINE_HOMEPAGE}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ledgerine)
set(CPACK_PACKAGE_EXECUTABLES ledgerine Ledgerine)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
elseif(APPLE)
    set(CPACK_GENERATOR DragNDrop)
else()
    set(CPACK_GENERATOR DEB TGZ)
endif()

# Debian package. Every runtime library is named by the Debian 12 package that ships it
# (checked with dpkg -S on the program's libraries), plus the fonts the documents are set in and
# xdg-open, through which made files and folders are opened. The xcb and offscreen platform
# plugins and the JPEG reader come with libqt6gui6; Wayland sessions use qt6-wayland when present.
# The C and C++ run-times are asked for in the versions of Debian 12's compiler and C library,
# which bound every symbol version a build there can need.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEDGERINE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LEDGERINE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libfreetype6 (>= 2.12), libqpdf29 (>= 11.3), libharfbuzz-subset0 (>= 6.0), zlib1g (>= 1:1.2), libisal2 (>= 2.30), libsimdjson14 (>= 3.0), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), libc6 (>= 2.36), fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# ledgerine-1.0.0-Linux-x86_64.tar.gz; the .deb keeps Debian's own name (DEB-DEFAULT above).
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

include(CPack)

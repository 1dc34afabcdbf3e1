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
    # As Debian's dh_strip does: the compilers' version notes are of no use in a package.
    if(CMAKE_OBJCOPY)
        install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ledgerine\")")
    endif()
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

    # The manual page and the Debian changelog, compressed as Debian wants them: gzip -9 and
    # no name or time stamp inside, so that the package is the same on every build.
    set(doc_outputs ${PROJECT_BINARY_DIR}/doc/ledgerine.1.gz ${PROJECT_BINARY_DIR}/doc/changelog.gz)
    add_custom_command(OUTPUT ${doc_outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/ledgerine.1 > ${PROJECT_BINARY_DIR}/doc/ledgerine.1.gz
        COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/ledgerine.1 ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
        COMMENT "Compressing the manual page and the changelog")
    add_custom_target(ledgerine_docs ALL DEPENDS ${doc_outputs})
    install(FILES ${PROJECT_BINARY_DIR}/doc/ledgerine.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ledgerine)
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

# Debian package. The libraries come from dpkg-shlibdeps (part of dpkg-dev, which
# build-essential brings), so the package names and versions are those of the release it is
# built on (Debian 13 renamed several for 64-bit time). Declared by hand: every font the window
# and the page draw with (the page: Liberation Sans; the window: Liberation Sans for "Arial",
# DejaVu Sans for the symbols it lacks, Noto Color Emoji for the emoji on the buttons; the
# package check looks each character up in a clean root) and xdg-open, through which made
# files and folders are opened. The xcb and offscreen platform plugins and the JPEG reader
# come with libqt6gui6; Wayland sessions use qt6-wayland when present.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEDGERINE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LEDGERINE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, fonts-noto-color-emoji, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# ledgerine-1.0.0-Linux-x86_64.tar.gz; the .deb keeps Debian's own name (DEB-DEFAULT above).
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

include(CPack)

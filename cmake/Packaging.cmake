# The Debian package of the tools, made with `cpack -G DEB` in a build folder (see
# scripts/package-test.sh). It holds whatever the install() rules put in: zarnmod, and ZarnModPatcher
# and ZarnModMaker with their desktop entries, icons, AppStream metadata and the ".zarn" MIME type when
# those are built; the manual pages of the three (made with help2man from their --help), the bash
# completion of zarnmod, and the package's copyright and changelog. No maintainer scripts are needed:
# Debian's desktop-file-utils, shared-mime-info, hicolor-icon-theme and man-db refresh their caches
# through dpkg triggers on the folders those files go to.
include(GNUInstallDirs)
set(ZARN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Debian's hardening flags (stack protector, fortified functions, format checks, read-only
# relocations, immediate binding), as dpkg-buildflags gives them for a package, in the optimised
# builds; its optimisation and debug flags are left to the build type.
option(ZARN_HARDENING "Build with the hardening flags of dpkg-buildflags (optimised builds only)" ON)
find_program(ZARN_DPKG_BUILDFLAGS dpkg-buildflags)
if(ZARN_HARDENING AND ZARN_DPKG_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING AND NOT ZARN_SANITIZE
   AND NOT ZARN_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${ZARN_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
        if(kind STREQUAL "LDFLAGS")
            target_link_options(zarn_build_flags INTERFACE ${flags})
        else()
            target_compile_options(zarn_build_flags INTERFACE ${flags})
        endif()
    endforeach()
endif()

# The package's version and release date come from its changelog, whose top entry must name the
# project's version.
file(STRINGS ${ZARN_PACKAGING_DIR}/changelog changelog_top LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]*)\\)" _ "${changelog_top}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(WARNING "packaging/changelog starts with version ${CMAKE_MATCH_1}, not ${PROJECT_VERSION}: "
        "add an entry for ${PROJECT_VERSION}")
endif()
file(STRINGS ${ZARN_PACKAGING_DIR}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "([0-9]+) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9][0-9][0-9][0-9])" _
    "${changelog_trailer}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${month}" length)
string(LENGTH "${CMAKE_MATCH_1}" dayLength)
set(ZARN_RELEASE_DATE "${CMAKE_MATCH_3}-")
if(length EQUAL 1)
    string(APPEND ZARN_RELEASE_DATE "0")
endif()
string(APPEND ZARN_RELEASE_DATE "${month}-")
if(dayLength EQUAL 1)
    string(APPEND ZARN_RELEASE_DATE "0")
endif()
string(APPEND ZARN_RELEASE_DATE "${CMAKE_MATCH_1}")

set(generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})
add_custom_command(OUTPUT ${generated}/changelog.gz
    COMMAND gzip -9nc ${ZARN_PACKAGING_DIR}/changelog > ${generated}/changelog.gz
    DEPENDS ${ZARN_PACKAGING_DIR}/changelog VERBATIM)
set(package_files ${generated}/changelog.gz)
install(FILES ${ZARN_PACKAGING_DIR}/copyright ${generated}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zarnmod)

if(TARGET zarnmod)
    install(FILES ${ZARN_PACKAGING_DIR}/zarnmod.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zarnmod)
endif()

foreach(program ZarnModPatcher ZarnModMaker)
    if(TARGET ${program})
        string(TOLOWER ${program} id)
        configure_file(${ZARN_PACKAGING_DIR}/org.zarnmod.${id}.metainfo.xml.in
            ${generated}/org.zarnmod.${id}.metainfo.xml @ONLY)
        install(FILES ${generated}/org.zarnmod.${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    endif()
endforeach()

# The manual pages, from each program's --help and --version (which need no display). help2man takes
# the date from SOURCE_DATE_EPOCH when it is set, so that a page is made the same again.
find_program(ZARN_HELP2MAN help2man)
set(zarnmod_whatis "install, check and build Zarnholt mod-patches from the command line")
set(ZarnModPatcher_whatis "install and un-install Zarnholt mod-patches")
set(ZarnModMaker_whatis "make mod-patches for the game Zarnholt")
if(ZARN_HELP2MAN AND NOT CMAKE_CROSSCOMPILING AND NOT ZARN_SANITIZE AND NOT ZARN_FUZZ)
    file(MAKE_DIRECTORY ${generated}/man)
    foreach(program zarnmod ZarnModPatcher ZarnModMaker)
        if(TARGET ${program})
            set(page ${generated}/man/${program}.1)
            add_custom_command(OUTPUT ${page}.gz
                COMMAND ${ZARN_HELP2MAN} --no-info --section=1 "--name=${${program}_whatis}"
                    --include=${ZARN_PACKAGING_DIR}/see-also.h2m --output=${page} $<TARGET_FILE:${program}>
                COMMAND gzip -9nf ${page}
                DEPENDS ${program} ${ZARN_PACKAGING_DIR}/see-also.h2m VERBATIM)
            list(APPEND package_files ${page}.gz)
            install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        endif()
    endforeach()
endif()
add_custom_target(zarn_package_files ALL DEPENDS ${package_files})

set(ZARN_PACKAGE_CONTACT "ZarnMod developers <zarnmod@example.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME "zarnmod")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ZARN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools to install and make mod-patches for the game Zarnholt")
# Lines of at most 80 characters; "." is an empty line.
set(CPACK_PACKAGE_DESCRIPTION
    "ZarnModPatcher installs mod-patches (.zarn files) of the game Zarnholt in
the game directory and takes them out again. It shows a mod-patch's title,
description, the game files it affects and its status, makes backups of the
edited files if asked for, and shows the diff of what it would change.
.
ZarnModMaker builds mod-patches: text searched and replaced in game files,
files created, and a support directory copied into the game directory.
.
zarnmod does the same from the command line: status, install and uninstall, a
checker (lint) that reports what the installer would read otherwise than
meant, a dry run (diff) that GNU patch can apply, and make, which builds a
mod-patch from a JSON manifest.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Mod tools for a game, not a game: their programs go to /usr/bin.
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The library packages it needs (Qt 6 and the C++ runtime), worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform plugin: without it the windows run through XWayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)

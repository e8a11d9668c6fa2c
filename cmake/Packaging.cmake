# The Debian package of the tools, made with `cpack -G DEB` in a build folder (see
# scripts/package-test.sh). It holds whatever the install() rules of the targets put in: zarnmod, and
# ZarnModPatcher and ZarnModMaker with their desktop entries, icon and the ".zarn" MIME type when
# those are built. No maintainer scripts are needed: Debian's desktop-file-utils, shared-mime-info and
# hicolor-icon-theme refresh their caches through dpkg triggers on the folders those files go to.
set(ZARN_PACKAGE_CONTACT "ZarnMod developers <zarnmod@example.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME "zarnmod")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ZARN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mod-patch tools for the game Zarnholt")
set(CPACK_PACKAGE_DESCRIPTION
    "ZarnModMaker builds mod-patches (.zarn files) for the game Zarnholt, ZarnModPatcher installs and
un-installs them in the game directory, and zarnmod shows a mod-patch's status from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The library packages it needs (Qt 6 and the C++ runtime), worked out by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)

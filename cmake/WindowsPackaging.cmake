# The Windows program folder and its portable zip (cpack -G ZIP), for a mingw-w64 cross build with Qt:
# `cmake --install` puts the three programs into the install prefix, side by side with every DLL
# they need and the Qt plugins that Qt loads at run time (platforms\, styles\ beside the programs,
# where Qt looks for them first), so that the folder runs from wherever it is unpacked.
# scripts/windows-package.sh makes the zip and the NSIS installer from it.
#
# The DLLs are found from the programs' and plugins' imports (read with objdump), in Qt's folder and
# the compiler's runtime folders; what is not found there is the system's own (WindowsDeployDlls.cmake).
if(NOT TARGET ZarnModPatcher OR NOT TARGET ZarnModMaker OR NOT TARGET zarnmod)
    return()
endif()

# The platform plugin and the native style; the image formats the programs use (PNG) are in QtGui.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
foreach(plugin ${plugins})
    if(NOT EXISTS "${ZARN_QT_PLUGIN_DIR}/${plugin}")
        message(FATAL_ERROR "Qt plugin ${ZARN_QT_PLUGIN_DIR}/${plugin} is missing")
    endif()
    get_filename_component(sub "${plugin}" DIRECTORY)
    install(FILES "${ZARN_QT_PLUGIN_DIR}/${plugin}" DESTINATION "${CMAKE_INSTALL_BINDIR}/${sub}")
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME copyright.txt)

find_program(ZARN_MINGW_STRIP NAMES x86_64-w64-mingw32-strip)
set(deploy_files ZarnModPatcher.exe ZarnModMaker.exe zarnmod.exe ${plugins})
install(CODE "
    set(ZARN_DEPLOY_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(ZARN_DEPLOY_FILES \"${deploy_files}\")
    set(ZARN_DEPLOY_FROM \"${ZARN_WINDOWS_DLL_DIRS}\")
    set(ZARN_DEPLOY_OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(ZARN_DEPLOY_STRIP \"${ZARN_MINGW_STRIP}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/WindowsDeployDlls.cmake\")
")

set(CPACK_PACKAGE_NAME "ZarnMod")
set(CPACK_PACKAGE_VENDOR "ZarnMod developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools to install and make mod-patches for the game Zarnholt")
set(CPACK_PACKAGE_FILE_NAME "ZarnMod-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR "ZIP")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

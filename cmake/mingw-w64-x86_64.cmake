# Cross build for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64), in its POSIX
# thread model variant so that std::thread and std::filesystem are complete. The test programs run
# under Wine (package wine64) through the cross-compiling emulator.
#
# With ZARN_QT_MINGW naming a Qt 6 built for mingw-w64 (scripts/windows-qt.sh prints it), the window
# programs and zarnmod are built too, against that Qt, with the build machine's Qt tools (moc, rcc,
# uic) as the host Qt; without it, only the core, the programs' logic and their tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZARN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARN_MINGW_TRIPLE}-windres)

# Libraries and packages come from the Windows side only, never from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZARN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ZARN_QT_MINGW "" CACHE PATH "Qt 6 built for mingw-w64 (scripts/windows-qt.sh); empty for none")
if(ZARN_QT_MINGW)
    # APPEND, not set: find_package looks for packages only below the root paths.
    list(APPEND CMAKE_FIND_ROOT_PATH ${ZARN_QT_MINGW})
    set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, whose tools the build runs")
    # Debian keeps the host Qt's CMake files in its multiarch folder.
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake folder")
    set(ZARN_BUILD_GUI ON CACHE BOOL "Build the Qt programs ZarnModPatcher and ZarnModMaker" FORCE)
else()
    set(ZARN_BUILD_GUI OFF CACHE BOOL "Build the Qt programs ZarnModPatcher and ZarnModMaker" FORCE)
    # The compiler's runtime linked in: the programs start under Wine without its DLLs beside them.
    # Qt's DLLs need the runtime's DLLs anyway, so a build with Qt links them as DLLs, one copy for all.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

find_program(ZARN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZARN_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARN_WINE64})
endif()

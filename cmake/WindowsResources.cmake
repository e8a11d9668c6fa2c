# zarn_windows_resources(TARGET DESCRIPTION text ICON file.ico): the program's icon, shown by Explorer,
# the taskbar and the Start menu, and its version resource (file version, product name and
# description), compiled from packaging/windows/version.rc.in. Does nothing off Windows.
function(zarn_windows_resources target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(ARG "" "DESCRIPTION;ICON" "" ${ARGN})
    set(ZARN_RC_NAME ${target})
    set(ZARN_RC_DESCRIPTION "${ARG_DESCRIPTION}")
    set(ZARN_RC_ICON "${ARG_ICON}")
    set(ZARN_RC_COPYRIGHT "Copyright (C) 2026 The ZarnMod developers")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ARG_ICON})
endfunction()

# Where a mingw-w64 build with Qt finds the DLLs its programs need at run time: Qt's own and the
# compiler's runtime (libstdc++, libgcc_s, winpthread), which Qt's DLLs need whatever the programs'
# link options. The tests run under Wine with these folders on WINEPATH; the program folder gets
# copies (WindowsPackaging.cmake).

# Qt's own folders, from its imported targets.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(qt_bin_dir "${qt_core_dll}" DIRECTORY)
get_filename_component(qt_plugin_dir "${qt_bin_dir}/../${QT6_INSTALL_PLUGINS}" ABSOLUTE)
if(NOT IS_DIRECTORY "${qt_plugin_dir}")
    get_filename_component(qt_plugin_dir "${qt_bin_dir}/../plugins" ABSOLUTE)
endif()

set(runtime_dirs "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
        get_filename_component(dir "${found}" DIRECTORY)
        list(APPEND runtime_dirs "${dir}")
    endif()
endforeach()
list(REMOVE_DUPLICATES runtime_dirs)
set(ZARN_WINDOWS_DLL_DIRS ${qt_bin_dir} ${runtime_dirs})
set(ZARN_QT_PLUGIN_DIR ${qt_plugin_dir})

# The same folders as Wine names them (drive Z: is the root), for WINEPATH.
set(ZARN_WINEPATH "")
foreach(dir ${ZARN_WINDOWS_DLL_DIRS})
    string(REPLACE "/" "\\" dir "Z:${dir}")
    list(APPEND ZARN_WINEPATH "${dir}")
endforeach()
list(JOIN ZARN_WINEPATH "\\;" ZARN_WINEPATH)



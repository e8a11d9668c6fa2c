# Copies into a Windows program folder every DLL that its programs and plugins import, directly or
# through each other, from the given folders; run by `cmake --install` (WindowsPackaging.cmake).
#
#   ZARN_DEPLOY_DIR      the program folder
#   ZARN_DEPLOY_FILES    the programs and plugins in it, relative to it
#   ZARN_DEPLOY_FROM     the folders the DLLs are taken from (Qt's, the compiler runtime's)
#   ZARN_DEPLOY_OBJDUMP  mingw-w64's objdump, which lists a file's imports
#   ZARN_DEPLOY_STRIP    mingw-w64's strip, for the DLLs copied (empty: not stripped)
#
# Windows matches DLL names ignoring letter case, and the imports name them as they like
# ("QT6CORE.dll" would do): so they are looked up here the same way. CMake's
# file(GET_RUNTIME_DEPENDENCIES) looks them up in lower case, which misses Qt6Core.dll on a file
# system where case counts. What is in none of the folders is the system's own (KERNEL32.dll, ...).

cmake_policy(VERSION 3.25)

# Every DLL in the folders, by its name in lower case; the first folder that has one wins.
set(available "")
foreach(dir ${ZARN_DEPLOY_FROM})
    file(GLOB dlls "${dir}/*.dll")
    foreach(dll ${dlls})
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" key)
        if(NOT DEFINED "dll_${key}")
            set("dll_${key}" "${dll}")
        endif()
    endforeach()
endforeach()

set(queue "")
foreach(file ${ZARN_DEPLOY_FILES})
    list(APPEND queue "${ZARN_DEPLOY_DIR}/${file}")
    # The plugins, copied as they are, lose their symbols like the DLLs.
    if(ZARN_DEPLOY_STRIP AND file MATCHES "\\.dll$")
        execute_process(COMMAND "${ZARN_DEPLOY_STRIP}" --strip-unneeded "${ZARN_DEPLOY_DIR}/${file}")
    endif()
endforeach()
set(seen "")
set(system "")
while(queue)
    list(POP_FRONT queue file)
    execute_process(COMMAND "${ZARN_DEPLOY_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot read the imports of ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import ${imports})
        string(REGEX REPLACE "^DLL Name: *" "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" key)
        if(key IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${key}")
        if(DEFINED "dll_${key}")
            set(source "${dll_${key}}")
            get_filename_component(copied "${source}" NAME)
            file(INSTALL "${source}" DESTINATION "${ZARN_DEPLOY_DIR}")
            if(ZARN_DEPLOY_STRIP)
                execute_process(COMMAND "${ZARN_DEPLOY_STRIP}" --strip-unneeded "${ZARN_DEPLOY_DIR}/${copied}")
            endif()
            list(APPEND queue "${ZARN_DEPLOY_DIR}/${copied}")
        else()
            list(APPEND system "${name}")
        endif()
    endforeach()
endwhile()
list(SORT system CASE INSENSITIVE)
list(JOIN system " " system)
message(STATUS "DLLs of the system: ${system}")

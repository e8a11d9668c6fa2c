# Warnings, sanitizers and the unit-test helper shared by every target of the project.

add_library(zarn_build_flags INTERFACE)
add_library(Zarn::build_flags ALIAS zarn_build_flags)
target_compile_features(zarn_build_flags INTERFACE cxx_std_20)
if(MSVC)
    # /W4: the level of -Wall -Wextra; /utf-8 so that the sources read as they are written; /permissive-
    # for the standard's rules; /Zc:__cplusplus so that the language version reads as it is.
    target_compile_options(zarn_build_flags INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
    if(ZARN_WERROR)
        target_compile_options(zarn_build_flags INTERFACE /WX)
    endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(zarn_build_flags INTERFACE -Wall -Wextra)
    if(ZARN_WERROR)
        target_compile_options(zarn_build_flags INTERFACE -Werror)
    endif()
endif()
if(ZARN_SANITIZE)
    target_compile_options(zarn_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(zarn_build_flags INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(zarn_build_flags INTERFACE _GLIBCXX_ASSERTIONS)
endif()
if(ZARN_FUZZ)
    # Coverage feedback for libFuzzer in every library; only the fuzz targets link the fuzzer's main.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ZARN_FUZZ needs clang (configure with the fuzz preset)")
    endif()
    target_compile_options(zarn_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# add_unit_test(NAME SOURCES... LIBS...): one GoogleTest binary, every case registered with CTest.
function(add_unit_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Zarn::build_flags GTest::gtest GTest::gtest_main ${ARG_LIBS})
    if(CMAKE_CROSSCOMPILING)
        # Listing the cases would mean running the program at build time: under the emulator the
        # whole program is one test, and its own output names each failing case.
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
        if(ZARN_WINEPATH)
            # Qt's and the compiler's DLLs, and the windows drawn offscreen.
            set_tests_properties(${name} PROPERTIES
                ENVIRONMENT "WINEPATH=${ZARN_WINEPATH};QT_QPA_PLATFORM=offscreen")
        endif()
    else()
        include(GoogleTest)
        gtest_discover_tests(${name}
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

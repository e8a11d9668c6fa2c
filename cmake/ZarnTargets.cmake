# Warnings, sanitizers and the unit-test helper shared by every target of the project.

add_library(zarn_build_flags INTERFACE)
add_library(Zarn::build_flags ALIAS zarn_build_flags)
target_compile_features(zarn_build_flags INTERFACE cxx_std_20)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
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

# Under Wine the Unix file system is drive Z:.
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_HOST_UNIX)
    set(ZARN_TEST_DATA_DIR "Z:${PROJECT_SOURCE_DIR}/tests/data")
else()
    set(ZARN_TEST_DATA_DIR "${PROJECT_SOURCE_DIR}/tests/data")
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
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "ZARN_TEST_DATA=${ZARN_TEST_DATA_DIR}" TIMEOUT 300)
    else()
        include(GoogleTest)
        gtest_discover_tests(${name}
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZARN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

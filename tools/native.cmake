# Native build: the portable pieces under the sanitizers, and the end-to-end
# tests that run the Windows build under Wine.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# The cores this machine gives the build (nproc follows the CPU affinity): the
# number of Wine lanes and of the lint's parallel runs.
execute_process(COMMAND nproc OUTPUT_VARIABLE VARNO_CORES OUTPUT_STRIP_TRAILING_WHITESPACE)

set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The unit tests also reach the pieces of one program alone.
add_library(varno_portable STATIC ${VARNO_PORTABLE} ${VARNO_LAUNCHER_PORTABLE} ${VARNO_SETUP_PORTABLE}
  ${VARNO_UNINSTALLER_PORTABLE} tests/unit/native_platform.cpp)
target_include_directories(varno_portable PUBLIC base shared setup launcher uninstaller)
target_compile_options(varno_portable PUBLIC ${SANITIZE} -Wall -Wextra -Werror)
target_link_options(varno_portable PUBLIC ${SANITIZE})

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
list(APPEND UNIT_TESTS ${CMAKE_SOURCE_DIR}/tests/unit/split.cpp)
add_executable(unit_tests ${UNIT_TESTS})
target_link_libraries(unit_tests PRIVATE varno_portable GTest::gtest_main)
gtest_discover_tests(unit_tests TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30)

add_test(NAME icon.format COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check-icon.py ${VARNO_ICON})
# The lower-case table is what its generator makes from Debian's Unicode data.
add_test(NAME lowercase.table
  COMMAND sh -c "python3 \"$0\" /usr/share/unicode/UnicodeData.txt \"$1\" && diff -u \"$2\" \"$1\""
  ${CMAKE_SOURCE_DIR}/tools/gen-lowercase.py ${CMAKE_BINARY_DIR}/lowercase_table.inc
  ${CMAKE_SOURCE_DIR}/base/lowercase_table.inc)
# The manifest the Windows build put into the programs, as each Windows reads it.
add_test(NAME image.manifest COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/image/manifest_test.py
  ${VARNO_WINDOWS_BIN}/../program.manifest)
# The link's last step moving the headers and the sections (tools/pe.py).
add_test(NAME image.pe COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/image/pe_test.py ${CMAKE_SOURCE_DIR}/tools)
# The programs built with clang and lld too, through the same image checks, so
# that the code keeps to what both compilers build.
add_test(NAME build.clang COMMAND sh -c "cmake --preset windows-clang >/dev/null && cmake --build --preset windows-clang"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(build.clang PROPERTIES TIMEOUT 600)
add_test(NAME image.stamp COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/image/stamp_test.py ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/out/setup.exe "${VARNO_WINDOWS_BIN}/${VARNO_LAUNCHER_NAME}.exe"
  "${VARNO_WINDOWS_BIN}/${VARNO_UNINSTALLER_NAME}.exe")
# The base apart from the product, and windows.h for *_win.cpp files alone;
# the second proves the check catches each kind of bad include.
add_test(NAME layout.includes COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layout/check_includes.py ${CMAKE_SOURCE_DIR})
add_test(NAME layout.includes.planted
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layout/check_includes.py --planted ${CMAKE_SOURCE_DIR})

add_subdirectory(tests/e2e)
add_subdirectory(tests/sign)

# libFuzzer targets of the portable pieces, built with clang in the fuzz preset
# (g++ has no libFuzzer; test.sh builds it first): a short run each.
file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(src ${FUZZ_TARGETS})
  get_filename_component(target ${src} NAME_WE)
  add_test(NAME fuzz.${target} COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz.sh ${target} 5)
  set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 300)
endforeach()

# Static analysis of the whole tree, clean by rule: clang-tidy (.clang-tidy)
# and cppcheck. Both read the compile databases of the two presets, the
# windows one made first by test.sh.
add_test(NAME lint.clang-tidy COMMAND bash ${CMAKE_SOURCE_DIR}/tools/lint.sh tidy)
add_test(NAME lint.cppcheck COMMAND bash ${CMAKE_SOURCE_DIR}/tools/lint.sh cppcheck)
set_tests_properties(lint.clang-tidy lint.cppcheck PROPERTIES TIMEOUT 600 PROCESSORS ${VARNO_CORES})
set_tests_properties(lint.clang-tidy PROPERTIES COST 2000)

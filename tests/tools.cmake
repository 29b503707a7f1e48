# The Windows test tools, never shipped: ordinary programs with the C runtime,
# but for the programs' own error descriptions, on their run time, which the
# tests hold against their oracle.
add_executable(describe WIN32 tests/describe/describe.cpp)
target_link_libraries(describe PRIVATE varno_shared)
# What the other tools share (tests/common): JSON and whole-file output, and
# command lines quoted by the product's own rules, whose portable pieces are
# built here once more on the C runtime. Quoted includes only: base/ holds
# names such as process.h that the C runtime's headers use too.
add_library(test_common STATIC base/str.cpp base/utf.cpp base/cmdline.cpp base/handle_win.cpp
  tests/common/commandline.cpp tests/common/crt_memory.cpp)
target_compile_options(test_common PUBLIC -O2 -municode -Wall -Wextra -Werror
  "SHELL:-iquote ${CMAKE_SOURCE_DIR}/base" "SHELL:-iquote ${CMAKE_SOURCE_DIR}/tests/common")
target_link_options(test_common PUBLIC -municode -static)
function(varno_test_tool target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE test_common)
endfunction()
# testtool must not import user32.dll (spawn runs where it is taken away).
varno_test_tool(testtool tests/testtool/main.cpp tests/testtool/message.cpp tests/testtool/hold.cpp
  tests/testtool/spawn.cpp tests/testtool/regdump.cpp tests/testtool/resolve.cpp tests/testtool/readlnk.cpp)
target_link_libraries(testtool PRIVATE uuid)
function(varno_double name)
  varno_test_tool(double_${name} ${ARGN})
  set_target_properties(double_${name} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/doubles)
  target_link_libraries(double_${name} PRIVATE shell32 ole32 uuid)
endfunction()
varno_double(chrome tests/doubles/chrome.cpp)
varno_double(slow tests/doubles/slow.cpp)
varno_double(powershell tests/doubles/powershell/main.cpp tests/doubles/powershell/script.cpp
  tests/doubles/powershell/shortcut.cpp tests/doubles/powershell/remove.cpp)

# The planting tests: a DLL that marks where it was loaded, and a control
# program that loads user32.dll the plain way.
add_library(planted SHARED tests/planting/planted.cpp)
add_executable(naive tests/planting/naive.cpp)
foreach(t planted naive)
  set_target_properties(${t} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/planting)
  target_compile_options(${t} PRIVATE -O2 -municode -Wall -Wextra -Werror)
  target_link_options(${t} PRIVATE -municode -static)
endforeach()

varno_test_tool(testdriver tests/driver/main.cpp tests/driver/showbox.cpp tests/driver/run.cpp
  tests/driver/clock.cpp tests/driver/env.cpp tests/driver/stdhandles.cpp tests/driver/job.cpp
  tests/driver/boxes.cpp tests/driver/window.cpp tests/driver/screen.cpp tests/driver/png.cpp
  tests/driver/result.cpp)
target_link_libraries(testdriver PRIVATE user32 gdi32)

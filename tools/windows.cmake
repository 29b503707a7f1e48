# The three programs: kernel32.dll only, no C runtime, small and reproducible.
enable_language(ASM)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_library(nocrt INTERFACE)
# -Oz and link-time optimisation: size first, and code shared by the three
# programs is trimmed to what each one actually uses. Inlining is left to the
# link-time pass, which sees whether a copy pays for itself.
target_compile_options(nocrt INTERFACE
  -Oz -flto -fno-early-inlining -Wall -Wextra -Werror
  # The x64 calling convention keeps the stack 16-byte aligned at every call,
  # the process entry's included, so main need not realign it.
  -mincoming-stack-boundary=4
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  # Constant arrays keep the alignment of their type, not 16 bytes for speed.
  -malign-data=abi
  # Keeps GCC from turning our own memcpy/memset loops into calls to themselves.
  -fno-tree-loop-distribute-patterns
  -ffunction-sections -fdata-sections -fno-ident
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
target_link_options(nocrt INTERFACE
  -Oz -flto -fno-early-inlining -nostdlib -nostartfiles -Wl,-e,entry -Wl,--subsystem,windows
  -Wl,--gc-sections -Wl,--no-insert-timestamp -s
  -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va -Wl,--enable-reloc-section)
target_link_libraries(nocrt INTERFACE kernel32)

add_library(varno_shared STATIC ${VARNO_PORTABLE}
  shared/runtime_win.cpp shared/platform_win.cpp shared/box_win.cpp shared/process_win.cpp
  shared/search_win.cpp)
target_include_directories(varno_shared PUBLIC shared setup)
target_link_libraries(varno_shared PUBLIC nocrt)

include(${CMAKE_CURRENT_LIST_DIR}/budgets.cmake)

# Every product image is checked right after its link: imports, resources,
# no static constructors.
function(varno_program target)
  add_executable(${target} WIN32 ${ARGN})
  target_link_libraries(${target} PRIVATE varno_shared)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-image.sh $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

function(varno_budget target name budget)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-budget.sh ${name} ${budget} ${ARGN}
    VERBATIM)
endfunction()

# The counter panel's host: a bare host name, the same for every installation.
set(VARNO_PANEL_HOST "painel.varnotavik.com.br" CACHE STRING "Host name of the web counter panel")
if(NOT VARNO_PANEL_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
  message(FATAL_ERROR "VARNO_PANEL_HOST must be a bare host name (no scheme, port or path): '${VARNO_PANEL_HOST}'")
endif()

varno_program(launcher launcher/main.cpp)
target_include_directories(launcher PRIVATE launcher)
target_compile_definitions(launcher PRIVATE "VARNO_PANEL_HOST=\"${VARNO_PANEL_HOST}\"")
set_target_properties(launcher PROPERTIES OUTPUT_NAME "Varno Tavik Razazo")
varno_budget(launcher "the launcher" ${VARNO_BUDGET_LAUNCHER} $<TARGET_FILE:launcher>)
varno_program(uninstaller uninstaller/main.cpp)
set_target_properties(uninstaller PROPERTIES OUTPUT_NAME "Uninstall")
varno_budget(uninstaller "the uninstaller" ${VARNO_BUDGET_UNINSTALLER} $<TARGET_FILE:uninstaller>)

# The setup carries the two programs just built and the icon, byte for byte.
set(PAYLOAD_ICON ${CMAKE_SOURCE_DIR}/setup/payload/varno-tavik.ico)
configure_file(setup/payload_blob.S.in ${CMAKE_BINARY_DIR}/payload_blob.S.gen @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/payload_blob.S INPUT ${CMAKE_BINARY_DIR}/payload_blob.S.gen)
set_source_files_properties(${CMAKE_BINARY_DIR}/payload_blob.S PROPERTIES
  LANGUAGE ASM
  OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/bin/Varno Tavik Razazo.exe;${CMAKE_BINARY_DIR}/bin/Uninstall.exe;${PAYLOAD_ICON}")
varno_program(setup setup/main.cpp setup/payload_win.cpp setup/shortcuts.cpp setup/registration.cpp ${CMAKE_BINARY_DIR}/payload_blob.S)
add_dependencies(setup launcher uninstaller)
set_target_properties(setup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_SOURCE_DIR}/out)
varno_budget(setup "the icon" ${VARNO_BUDGET_ICON} ${PAYLOAD_ICON})
varno_budget(setup "the setup's own part" ${VARNO_BUDGET_SETUP_OWN} $<TARGET_FILE:setup>
  $<TARGET_FILE:launcher> $<TARGET_FILE:uninstaller> ${PAYLOAD_ICON})

# Test tools: ordinary Windows programs with the C runtime, never shipped.
add_executable(testtool tests/driver/testtool.cpp)
target_compile_options(testtool PRIVATE -O2 -municode -Wall -Wextra -Werror)
target_link_options(testtool PRIVATE -municode -static)
foreach(double chrome powershell slow)
  add_executable(double_${double} tests/doubles/${double}.cpp)
  set_target_properties(double_${double} PROPERTIES OUTPUT_NAME ${double} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/doubles)
  target_compile_options(double_${double} PRIVATE -O2 -municode -Wall -Wextra -Werror)
  target_link_options(double_${double} PRIVATE -municode -static)
  target_link_libraries(double_${double} PRIVATE shell32 ole32 uuid)
endforeach()

# The planting tests: a DLL that marks where it was loaded, and a control
# program that loads user32.dll the plain way.
add_library(planted SHARED tests/planting/planted.cpp)
add_executable(naive tests/planting/naive.cpp)
foreach(t planted naive)
  set_target_properties(${t} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/planting)
  target_compile_options(${t} PRIVATE -O2 -municode -Wall -Wextra -Werror)
  target_link_options(${t} PRIVATE -municode -static)
endforeach()

add_executable(testdriver tests/driver/driver.cpp)
target_compile_options(testdriver PRIVATE -O2 -municode -Wall -Wextra -Werror)
target_link_options(testdriver PRIVATE -municode -static)
target_link_libraries(testdriver PRIVATE user32 gdi32)

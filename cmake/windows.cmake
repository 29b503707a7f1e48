# The three programs: kernel32.dll only, no C runtime, small and reproducible.
enable_language(ASM)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

add_library(nocrt INTERFACE)
# -Oz and link-time optimisation: size first, and code shared by the three
# programs is trimmed to what each one actually uses. Inlining is left to the
# link-time pass, which sees whether a copy pays for itself.
target_compile_options(nocrt INTERFACE
  -Oz -flto
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -ffunction-sections -fdata-sections -fno-ident
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(nocrt INTERFACE -fno-early-inlining
    # The x64 calling convention keeps the stack 16-byte aligned at every call,
    # the process entry's included, so main need not realign it.
    -mincoming-stack-boundary=4
    # Constant arrays keep the alignment of their type, not 16 bytes for speed.
    -malign-data=abi
    # Keeps GCC from turning our own memcpy/memset loops into calls to themselves.
    -fno-tree-loop-distribute-patterns)
  # lld always keeps the relocations of a relocatable image; GNU ld on request.
  target_link_options(nocrt INTERFACE -fno-early-inlining -Wl,--enable-reloc-section
    # The imports among the constants (tools/program.ld).
    -Wl,-T,${PROJECT_SOURCE_DIR}/tools/program.ld)
  set_property(TARGET nocrt APPEND PROPERTY INTERFACE_LINK_DEPENDS ${PROJECT_SOURCE_DIR}/tools/program.ld)
endif()
target_link_options(nocrt INTERFACE
  -Oz -flto -nostdlib -nostartfiles -Wl,-e,entry -Wl,--subsystem,windows
  # The time stamp is written after the link, from the commit built (tools/pe.py).
  -Wl,--gc-sections -Wl,--no-insert-timestamp -s
  -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va
  # Terminal Server aware: no INI files, and the setup's registry entries are
  # the installing user's own, which a terminal server would otherwise copy
  # to every user who logs on.
  -Wl,--tsaware)
target_link_libraries(nocrt INTERFACE kernel32 varno_warnings)

add_library(varno_shared STATIC ${VARNO_PORTABLE}
  base/runtime_win.cpp base/path_win.cpp base/env_win.cpp base/status_win.cpp base/folders_win.cpp
  base/describe_win.cpp base/handle_win.cpp base/messagebox_win.cpp base/process_win.cpp
  base/write_win.cpp base/remove_win.cpp base/run_win.cpp base/wait_win.cpp base/primitives_win.cpp)
# The compiler emits calls to these after link-time optimisation has chosen
# what to keep, so they stay out of it, each function a section the link
# keeps only when something calls it.
set_source_files_properties(base/primitives_win.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)
# Most files that talk to Windows start with win.h, whose windows.h makes up most of each compile:
# parsed once. The portable pieces never see it, nor the two files that do not include it.
target_precompile_headers(varno_shared PRIVATE base/win.h)
set_source_files_properties(${VARNO_PORTABLE} base/runtime_win.cpp base/primitives_win.cpp
  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
target_include_directories(varno_shared PUBLIC base shared)
target_link_libraries(varno_shared PUBLIC nocrt)

include(budgets)

# The manifest every program carries, without its comments and the blanks
# between its tags: the image checks compare the resource with this file.
set(VARNO_MANIFEST_SOURCE ${CMAKE_SOURCE_DIR}/shared/program.manifest)
set(VARNO_MANIFEST ${CMAKE_BINARY_DIR}/program.manifest)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARNO_MANIFEST_SOURCE})
file(READ ${VARNO_MANIFEST_SOURCE} manifest)
string(REGEX REPLACE "<!--[^>]*-->" "" manifest "${manifest}")
string(REGEX REPLACE ">[ \t\r\n]+<" "><" manifest "${manifest}")
string(REGEX REPLACE "[\r\n]+[ \t]*" " " manifest "${manifest}")
string(STRIP "${manifest}" manifest)
if(manifest MATCHES "<!--|--")
  message(FATAL_ERROR "${VARNO_MANIFEST_SOURCE}: a comment holds '>' or '--'")
endif()
file(GENERATE OUTPUT ${VARNO_MANIFEST} CONTENT "${manifest}")
# The manifest as a resource object, compiled apart rather than through
# CMake's RC language, which would hand the resource compiler the programs'
# compile options.
configure_file(shared/manifest.rc.in ${CMAKE_BINARY_DIR}/manifest.rc @ONLY)
set(VARNO_MANIFEST_OBJECT ${CMAKE_BINARY_DIR}/manifest.res.obj)
add_custom_command(OUTPUT ${VARNO_MANIFEST_OBJECT}
  COMMAND ${CMAKE_RC_COMPILER} ${CMAKE_BINARY_DIR}/manifest.rc -O coff -o ${VARNO_MANIFEST_OBJECT}
  DEPENDS ${CMAKE_BINARY_DIR}/manifest.rc ${VARNO_MANIFEST}
  VERBATIM)
set_source_files_properties(${VARNO_MANIFEST_OBJECT} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
# For the links in other folders (the benchmark's floors), which cannot see the
# custom command.
add_custom_target(manifest_object DEPENDS ${VARNO_MANIFEST_OBJECT})

# The image time stamp, checked at every build (cmake/source-date.cmake).
set(VARNO_STAMP ${CMAKE_BINARY_DIR}/source-date.txt)
add_custom_target(source_date
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${VARNO_STAMP} -P ${PROJECT_SOURCE_DIR}/cmake/source-date.cmake
  BYPRODUCTS ${VARNO_STAMP} VERBATIM)

# Every product image carries the manifest, gets its time stamp right after
# its link (tools/pe.py) and is then checked: imports, resources, sections, no
# static constructors.
function(varno_program target)
  add_executable(${target} WIN32 ${ARGN} ${VARNO_MANIFEST_OBJECT})
  target_link_libraries(${target} PRIVATE varno_shared)
  add_dependencies(${target} source_date)
  # Linked again when the stamp, or what finishes and checks the image, changes.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${VARNO_STAMP} ${CMAKE_SOURCE_DIR}/tools/pe.py ${CMAKE_SOURCE_DIR}/tools/check-image.sh)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VARNO_PYTHON} ${CMAKE_SOURCE_DIR}/tools/pe.py finish $<TARGET_FILE:${target}> ${VARNO_STAMP}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-image.sh $<TARGET_FILE:${target}> ${VARNO_MANIFEST}
    VERBATIM)
endfunction()

# Checks budget KEY right after TARGET's link. The budgets are the figures of
# this build with GCC; the clang preset builds and checks the images without them.
option(VARNO_CHECK_BUDGETS "Hold the images to tools/budgets.json" ON)
function(varno_budget target key)
  if(NOT VARNO_CHECK_BUDGETS)
    return()
  endif()
  varno_budget_args(args ${key} ${CMAKE_BINARY_DIR}/bin $<TARGET_FILE:setup>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-budget.sh ${args}
    VERBATIM)
endfunction()

# The counter panel's host: a bare host name, the same for every installation.
set(VARNO_PANEL_HOST "painel.varnotavik.com.br" CACHE STRING "Host name of the web counter panel")
if(NOT VARNO_PANEL_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
  message(FATAL_ERROR "VARNO_PANEL_HOST must be a bare host name (no scheme, port or path): '${VARNO_PANEL_HOST}'")
endif()

include(signing)

varno_program(launcher launcher/main.cpp ${VARNO_LAUNCHER_PORTABLE})
target_include_directories(launcher PRIVATE launcher)
target_compile_definitions(launcher PRIVATE "VARNO_PANEL_HOST=\"${VARNO_PANEL_HOST}\"")
set_target_properties(launcher PROPERTIES OUTPUT_NAME ${VARNO_LAUNCHER_NAME})
varno_budget(launcher launcher)
varno_sign(launcher)
varno_program(uninstaller uninstaller/main.cpp ${VARNO_UNINSTALLER_PORTABLE})
target_include_directories(uninstaller PRIVATE uninstaller)
set_target_properties(uninstaller PROPERTIES OUTPUT_NAME ${VARNO_UNINSTALLER_NAME})
varno_budget(uninstaller uninstaller)
varno_sign(uninstaller)

# The setup carries the two programs just built and the icon, byte for byte.
set(PAYLOAD_ICON ${VARNO_ICON})
configure_file(setup/payload_blob.S.in ${CMAKE_BINARY_DIR}/payload_blob.S.gen @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/payload_blob.S INPUT ${CMAKE_BINARY_DIR}/payload_blob.S.gen)
set_source_files_properties(${CMAKE_BINARY_DIR}/payload_blob.S PROPERTIES
  LANGUAGE ASM
  OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/bin/${VARNO_LAUNCHER_NAME}.exe;${CMAKE_BINARY_DIR}/bin/${VARNO_UNINSTALLER_NAME}.exe;${PAYLOAD_ICON}")
varno_program(setup setup/main.cpp setup/payload_win.cpp setup/shortcuts.cpp setup/registration.cpp
  ${VARNO_SETUP_PORTABLE} ${CMAKE_BINARY_DIR}/payload_blob.S)
target_include_directories(setup PRIVATE setup)
add_dependencies(setup launcher uninstaller)
varno_budget(setup icon)
# The budgets apply to unsigned images. A signed tree checks the launcher and
# the uninstaller before their signing, but not the setup's own part: the
# signed images it carries move its file-alignment padding by up to 511 bytes,
# and its code is that of the unsigned build, which checks it.
if(NOT VARNO_SIGN_PKCS12)
  varno_budget(setup setup_own)
endif()
if(VARNO_SIGN_PKCS12)
  # The unsigned setup stays in bin/; what ships is the signed one.
  get_filename_component(signed_dir ${VARNO_SIGNED_SETUP} DIRECTORY)
  add_custom_command(OUTPUT ${VARNO_SIGNED_SETUP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${signed_dir}
    COMMAND ${sign_command} $<TARGET_FILE:setup> ${VARNO_SIGNED_SETUP}
    DEPENDS setup ${CMAKE_SOURCE_DIR}/tools/sign.sh
    VERBATIM)
  add_custom_target(signed_setup ALL DEPENDS ${VARNO_SIGNED_SETUP})
  # The install takes away a setup.exe installed before, then copies the
  # signed one: after a build that failed to sign there is none to copy, and
  # none of an earlier tree is left to pass for this one.
  install(CODE "file(REMOVE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/setup.exe\")")
  install(PROGRAMS ${VARNO_SIGNED_SETUP} DESTINATION .)
else()
  # What ships: setup.exe, which carries the rest (the windows preset installs into out/).
  install(PROGRAMS $<TARGET_FILE:setup> DESTINATION .)
endif()

# The benchmark's floors (bench/), which bench.sh builds: none by default.
option(VARNO_BENCH "Add the benchmark's floors (bench/CMakeLists.txt)" OFF)
if(VARNO_BENCH)
  add_subdirectory(bench)
endif()

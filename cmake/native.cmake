# Native build: the portable pieces under the sanitizers, for the unit tests
# (tests/), which also run the Windows build under Wine.

set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The unit tests also reach the pieces of one program alone.
add_library(varno_portable STATIC ${VARNO_PORTABLE} ${VARNO_LAUNCHER_PORTABLE} ${VARNO_SETUP_PORTABLE}
  ${VARNO_UNINSTALLER_PORTABLE} tests/unit/native_platform.cpp)
target_include_directories(varno_portable PUBLIC base shared setup launcher uninstaller)
target_compile_options(varno_portable PUBLIC ${SANITIZE})
target_link_libraries(varno_portable PUBLIC varno_warnings)
target_link_options(varno_portable PUBLIC ${SANITIZE})

# The Windows build and the fuzz targets are builds of their own (another
# toolchain, another compiler), made by their presets. With VARNO_PRESETS on,
# as the native preset has it, this build drives them, so that one configure
# and one build make everything the tests use (the "all" workflow preset). The
# two build side by side, neither waiting for the other (Ninja shows each one's
# output when it ends).
option(VARNO_PRESETS "Build the windows and fuzz presets too" OFF)
if(VARNO_PRESETS)
  foreach(preset windows fuzz)
    add_custom_target(preset_${preset} ALL
      COMMAND ${CMAKE_COMMAND} --preset ${preset}
      COMMAND ${CMAKE_COMMAND} --build --preset ${preset}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
  endforeach()
  # out/setup.exe, which the tests hold as what ships.
  add_custom_command(TARGET preset_windows POST_BUILD
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_SOURCE_DIR}/build/windows
    VERBATIM)
endif()

# libFuzzer targets of the portable pieces (the fuzz preset, clang: g++ has no
# libFuzzer). The portable pieces, with the malloc-backed memory and platform
# of the unit tests, go into an archive built once, so that each target pulls
# in only the objects it uses.
set(FUZZ_FLAGS -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
add_library(fuzz_portable STATIC ${VARNO_PORTABLE} tests/unit/native_platform.cpp tests/unit/split.cpp)
target_include_directories(fuzz_portable PUBLIC base shared tests/fuzz)
# The archive without the fuzzer's main; the targets link it.
target_compile_options(fuzz_portable PUBLIC ${FUZZ_FLAGS})
target_link_libraries(fuzz_portable PUBLIC varno_warnings)
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(src ${fuzz_sources})
  get_filename_component(name ${src} NAME_WE)
  add_executable(fuzz_${name} ${src})
  set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(fuzz_${name} PRIVATE fuzz_portable)
  target_link_options(fuzz_${name} PRIVATE ${FUZZ_FLAGS})
endforeach()

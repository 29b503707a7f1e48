# Writes OUT with the image time stamp: SOURCE_DATE_EPOCH when set, else the
# time of the commit checked out in SOURCE, else a fixed value for a tree
# without history (1 January 2026, 00:00 UTC), so that two builds of one
# commit stay byte for byte the same. Run at every build; OUT is rewritten
# only when the value changes, so the programs relink only then.
#   cmake -DSOURCE=DIR -DOUT=FILE -P source-date.cmake
set(stamp "$ENV{SOURCE_DATE_EPOCH}")
if(stamp STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} log -1 --format=%ct
                    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(stamp "")
    endif()
  endif()
endif()
if(stamp STREQUAL "")
  set(stamp 1767225600)
endif()
if(NOT stamp MATCHES "^[0-9]+$" OR stamp GREATER 4294967295)
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970 that fit 32 bits: '${stamp}'")
endif()
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL "${stamp}\n")
  file(WRITE ${OUT} "${stamp}\n")
endif()

# Release signing, opt-in: given a code-signing certificate with its key, the
# launcher and the uninstaller are signed right after their link and checks, so
# that setup.exe carries the signed images, and setup.exe is signed into the
# build tree's signed/, which the install takes it from (the windows-signed
# preset installs into out/signed). The password is never a setting itself:
# only the file that holds it, or the name of the variable that holds it when
# the build runs.
set(VARNO_SIGN_PKCS12 "" CACHE FILEPATH "Code-signing certificate and private key (PKCS#12); empty: unsigned build")
set(VARNO_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 password")
set(VARNO_SIGN_PASSWORD_ENV "" CACHE STRING "Environment variable holding the PKCS#12 password at build time")
set(VARNO_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server for the signatures (a release should have one)")
if(VARNO_SIGN_PKCS12)
  if(NOT EXISTS "${VARNO_SIGN_PKCS12}")
    message(FATAL_ERROR "VARNO_SIGN_PKCS12: no such file: ${VARNO_SIGN_PKCS12}")
  endif()
  if(VARNO_SIGN_PASSWORD_FILE AND VARNO_SIGN_PASSWORD_ENV)
    message(FATAL_ERROR "Set VARNO_SIGN_PASSWORD_FILE or VARNO_SIGN_PASSWORD_ENV, not both")
  elseif(VARNO_SIGN_PASSWORD_FILE)
    if(NOT EXISTS "${VARNO_SIGN_PASSWORD_FILE}")
      message(FATAL_ERROR "VARNO_SIGN_PASSWORD_FILE: no such file: ${VARNO_SIGN_PASSWORD_FILE}")
    endif()
    set(sign_password --password-file "${VARNO_SIGN_PASSWORD_FILE}")
  elseif(VARNO_SIGN_PASSWORD_ENV MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    set(sign_password --password-env "${VARNO_SIGN_PASSWORD_ENV}")
  else()
    message(FATAL_ERROR "Signing needs VARNO_SIGN_PASSWORD_FILE or VARNO_SIGN_PASSWORD_ENV (a variable name)")
  endif()
  find_program(VARNO_OSSLSIGNCODE osslsigncode REQUIRED)
  set(VARNO_SIGNED_SETUP ${CMAKE_BINARY_DIR}/signed/setup.exe)
  set(sign_command ${CMAKE_SOURCE_DIR}/tools/sign.sh --tool ${VARNO_OSSLSIGNCODE}
    --pkcs12 ${VARNO_SIGN_PKCS12} ${sign_password} --description "${VARNO_DISPLAY_NAME}")
  if(VARNO_SIGN_TIMESTAMP_URL)
    list(APPEND sign_command --timestamp ${VARNO_SIGN_TIMESTAMP_URL})
  endif()
endif()

# Signs a carried program in place, after the checks and budgets of its
# unsigned image. A failure also takes away a signed setup.exe of an earlier
# build, which would no longer match the tree.
function(varno_sign target)
  if(VARNO_SIGN_PKCS12)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${sign_command} --discard ${VARNO_SIGNED_SETUP} $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

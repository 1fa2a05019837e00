# Optional Authenticode signing of the deliverables in dist/ with osslsigncode.
# Unsigned unless MIRVO_SIGN_PKCS12 names a certificate. The password never
# enters the cache or a build command: the options name a file or an
# environment variable, which scripts/sign_file.sh reads when it signs.
set(MIRVO_SIGN_PKCS12 "" CACHE FILEPATH
    "PKCS#12 file (certificate chain and key) that signs dist/MirvoDst.exe and dist/VlInst.dll; empty = unsigned")
set(MIRVO_SIGN_PASSWORD_FILE "" CACHE FILEPATH
    "File whose content is the PKCS#12 password")
set(MIRVO_SIGN_PASSWORD_ENV "" CACHE STRING
    "Name of the environment variable that holds the PKCS#12 password when the build runs")
set(MIRVO_SIGN_TIMESTAMP_URL "" CACHE STRING
    "RFC 3161 time-stamp server for the signatures; empty = no time stamp")
set(MIRVO_SIGN_TIME "" CACHE STRING
    "Signing time as Unix seconds, for signatures that come out the same every build; empty = the time of signing")

set(MIRVO_SIGN_COMMAND "")
if(MIRVO_SIGN_PKCS12)
  get_filename_component(pkcs12 ${MIRVO_SIGN_PKCS12} ABSOLUTE)
  if(NOT EXISTS ${pkcs12})
    message(FATAL_ERROR "MIRVO_SIGN_PKCS12: no file at ${pkcs12}")
  endif()
  find_program(MIRVO_OSSLSIGNCODE osslsigncode)
  if(NOT MIRVO_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing needs osslsigncode (scripts/install_deps.sh installs it)")
  endif()
  set(MIRVO_SIGN_COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/sign_file.sh --pkcs12 ${pkcs12})

  if(MIRVO_SIGN_PASSWORD_FILE AND MIRVO_SIGN_PASSWORD_ENV)
    message(FATAL_ERROR "Give the password by MIRVO_SIGN_PASSWORD_FILE or by MIRVO_SIGN_PASSWORD_ENV, not both")
  elseif(MIRVO_SIGN_PASSWORD_FILE)
    get_filename_component(password_file ${MIRVO_SIGN_PASSWORD_FILE} ABSOLUTE)
    if(NOT EXISTS ${password_file})
      message(FATAL_ERROR "MIRVO_SIGN_PASSWORD_FILE: no file at ${password_file}")
    endif()
    # The password in the clear on disk: only its owner may read it.
    execute_process(COMMAND stat -c %a ${password_file} OUTPUT_VARIABLE mode
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE stat_result)
    if(stat_result EQUAL 0 AND NOT mode MATCHES "[0-7]00$")
      message(WARNING "MIRVO_SIGN_PASSWORD_FILE ${password_file} has mode ${mode}: its group or "
                      "others may read the password (chmod 600 it)")
    endif()
    list(APPEND MIRVO_SIGN_COMMAND --password-file ${password_file})
  elseif(MIRVO_SIGN_PASSWORD_ENV)
    # A name, not a value: something else here is probably the password itself.
    if(NOT MIRVO_SIGN_PASSWORD_ENV MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "MIRVO_SIGN_PASSWORD_ENV takes the name of an environment variable "
                          "(letters, digits, underscores), not the password")
    endif()
    list(APPEND MIRVO_SIGN_COMMAND --password-env ${MIRVO_SIGN_PASSWORD_ENV})
  endif()

  if(MIRVO_SIGN_TIMESTAMP_URL)
    list(APPEND MIRVO_SIGN_COMMAND --timestamp ${MIRVO_SIGN_TIMESTAMP_URL})
  endif()
  if(MIRVO_SIGN_TIME)
    if(NOT MIRVO_SIGN_TIME MATCHES "^[0-9]+$")
      message(FATAL_ERROR "MIRVO_SIGN_TIME takes Unix seconds, for example 1700000000")
    endif()
    list(APPEND MIRVO_SIGN_COMMAND --time ${MIRVO_SIGN_TIME})
  endif()
  message(STATUS "Deliverables in dist/ are signed with ${pkcs12}")
elseif(MIRVO_SIGN_PASSWORD_FILE OR MIRVO_SIGN_PASSWORD_ENV OR MIRVO_SIGN_TIMESTAMP_URL OR MIRVO_SIGN_TIME)
  message(WARNING "Signing options without MIRVO_SIGN_PKCS12 are ignored: the deliverables stay unsigned")
endif()

# Signs <target>'s copy in dist/ after it was put there; nothing without a
# certificate. Part of the target's link step, so a change of the signing
# options makes the next build deliver (and sign) afresh.
function(mirvo_sign_delivered target)
  if(MIRVO_SIGN_COMMAND)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${MIRVO_SIGN_COMMAND} ${MIRVO_DIST_DIR}/$<TARGET_FILE_NAME:${target}>
      VERBATIM)
  endif()
endfunction()

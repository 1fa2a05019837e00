# Tests are Win32 programs (GoogleTest) that CTest runs through Wine. The
# environment (DISPLAY, WINEPREFIX, a persistent wineserver) comes from
# scripts/wine_session.sh, which ./test.sh wraps around ctest.

# Programs that must see the 9x family: Wine reports Windows 98 to a program
# by its exe name (HKCU\Software\Wine\AppDefaults\<name>\Version = win98).
# wine_session.sh reads this list and writes those keys into the prefix.
set(MIRVO_9X_PROGRAMS_FILE ${CMAKE_BINARY_DIR}/wine_9x_programs.txt)
file(WRITE ${MIRVO_9X_PROGRAMS_FILE} "")

function(mirvo_register_9x_program exe_name)
  file(APPEND ${MIRVO_9X_PROGRAMS_FILE} "${exe_name}\n")
endfunction()

# mirvo_add_wine_test(<name>
#     SOURCES <files...> [LIBS <targets...>]
#     [NINEX]                 also run a copy named <name>_9x.exe as Windows 98
#     [LOCKS <names...>]      CTest resource locks (shared registry keys, drives;
#                             product_ui: the screen, for every test whose
#                             windows another test might cover or read)
#     [TIMEOUT <seconds>]
#     [PRIVATE_PREFIX <script>]  run inside a private copy of the prefix that
#                             <script> prepares (see scripts/private_prefix.sh)
#     [ARGS <args...>])
function(mirvo_add_wine_test name)
  cmake_parse_arguments(ARG "NINEX" "TIMEOUT;PRIVATE_PREFIX" "SOURCES;LIBS;LOCKS;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirvo_test_support ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 150)
  endif()

  set(runs ${name})
  if(ARG_NINEX)
    # The check that the copy does run as the 9x family, and the original as NT.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/platform_family_test.cpp)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name}_9x.exe)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${copy} VERBATIM)
    mirvo_register_9x_program(${name}_9x.exe)
    list(APPEND runs ${name}_9x)
  endif()

  foreach(run IN LISTS runs)
    if(run STREQUAL name)
      set(exe $<TARGET_FILE:${name}>)
    else()
      set(exe ${copy})
    endif()
    if(ARG_PRIVATE_PREFIX)
      add_test(NAME ${run}
        COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/private_prefix.sh
                ${ARG_PRIVATE_PREFIX} wine ${exe} ${ARG_ARGS})
    else()
      add_test(NAME ${run} COMMAND wine ${exe} ${ARG_ARGS})
    endif()
    set_tests_properties(${run} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77)
    if(ARG_LOCKS)
      set_tests_properties(${run} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
    endif()
  endforeach()
endfunction()

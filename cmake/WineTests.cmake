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
#                             windows another test might cover or read; a
#                             program that links the box answerer takes it
#                             without being told)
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
    # The program hears its time-out too (tests/support/test_main.cpp); and
    # once every program has run, wine_session_intact checks that the
    # session's Wine server lived through them (tests/support/session_check.cpp).
    set_tests_properties(${run} PROPERTIES TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
                         ENVIRONMENT MIRVO_TEST_TIMEOUT=${ARG_TIMEOUT})
    set_property(TEST ${run} APPEND PROPERTY FIXTURES_REQUIRED wine_session)
    if(ARG_LOCKS)
      set_tests_properties(${run} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
    endif()
  endforeach()
  mirvo_lock_screen_for_box_answerers(${name} "${runs}" "${ARG_LOCKS}")
endfunction()

# A program that finds boxes by their caption and answers them (the box
# answerer, tests/support/dialog_answerer.cpp, which every other box reader
# of the support uses) would take another program's box of the same caption:
# it holds the product_ui lock. Whether it does is read from what the linker
# took from the support library (its map), after each link, so the lock
# follows from the code and no declaration can forget it. CTest reads the
# result when it runs; before the first build there is nothing to run.
function(mirvo_lock_screen_for_box_answerers name runs locks)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  target_link_options(${name} PRIVATE "LINKER:-Map=${base}.map")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DMAP=${base}.map -DOUT=${base}_answers_boxes.cmake
            -P ${CMAKE_SOURCE_DIR}/tests/locks/box_answerer_lock.cmake
    VERBATIM)
  # The link says only whether; the locks come from this configuration, so
  # a changed LOCKS list holds without a new link.
  list(APPEND locks product_ui)
  list(REMOVE_DUPLICATES locks)
  string(REPLACE ";" " " run_list "${runs}")
  string(CONCAT text
    "set(mirvo_answers_boxes FALSE)\n"
    "include(\"${base}_answers_boxes.cmake\" OPTIONAL)\n"
    "if(mirvo_answers_boxes)\n"
    "  set_tests_properties(${run_list} PROPERTIES RESOURCE_LOCK \"${locks}\")\n"
    "endif()\n")
  set_property(GLOBAL APPEND_STRING PROPERTY MIRVO_UI_LOCK_TEXT "${text}")
endfunction()

# CTest reads a folder's included files before the tests of that folder, so
# the locks above are read by the folder it reads last (tests/locks), once
# every test is known; the list is written when the whole tree is configured.
function(mirvo_read_box_answerer_locks)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/box_answerer_locks.cmake)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${list_file})
  set_property(GLOBAL PROPERTY MIRVO_UI_LOCK_LIST ${list_file})
  # Deferred arguments are read when the call runs: the path goes by property.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mirvo_write_box_answerer_locks)
endfunction()

function(mirvo_write_box_answerer_locks)
  get_property(list_file GLOBAL PROPERTY MIRVO_UI_LOCK_LIST)
  get_property(content GLOBAL PROPERTY MIRVO_UI_LOCK_TEXT)
  file(WRITE ${list_file} "${content}")
endfunction()

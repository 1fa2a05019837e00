# mirvo_standin_cabinet(<target> <cabinet file> FILES <name>=<file> ...
#                       [DEPENDS <targets or files...>])
# Makes a Microsoft cabinet at build time with Debian's gcab (MSZIP), with the
# files stored under the names given (a name may carry a folder: Data/x.fld
# is stored as Data\x.fld). Two builds give the same bytes.
find_program(MIRVO_GCAB gcab REQUIRED)

function(mirvo_standin_cabinet target cabinet)
  cmake_parse_arguments(ARG "" "" "FILES;DEPENDS" ${ARGN})
  set(files)
  foreach(pair IN LISTS ARG_FILES)
    string(REGEX REPLACE "^[^=]*=" "" file "${pair}")
    list(APPEND files ${file})
  endforeach()
  get_filename_component(name ${cabinet} NAME_WE)
  add_custom_command(OUTPUT ${cabinet}
    COMMAND bash ${CMAKE_SOURCE_DIR}/standins/cab/make_cabinet.sh
            ${cabinet} ${CMAKE_CURRENT_BINARY_DIR}/${name}-staging ${ARG_FILES}
    DEPENDS ${CMAKE_SOURCE_DIR}/standins/cab/make_cabinet.sh ${files} ${ARG_DEPENDS}
    COMMENT "Cabinet ${cabinet}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${cabinet})
endfunction()

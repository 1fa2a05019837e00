# Building a launcher for a distribution listing.
#
# The launcher's code takes the distribution's totals as compile-time
# constants (the progress scale, the space a drive needs), so every listing
# gets a build of the code of its own, next to its generated manifest and its
# MirvoDst.exe. One build folder holds several: the packager's (delivered in
# dist/), the stand-in distribution's (which the tests are worked out for) and
# the small hand-made one of the distribution check.

# MirvoDst.exe's own program start (launcher/runtime/): the entry point, the
# static constructors and exit handlers, and the few C functions the launcher
# calls, so that the program links without the C runtime (no msvcrt.dll
# import; see program_start.cpp). Only the program links it; test programs
# keep the normal runtime and link the startup parts alone to test them.
add_library(mirvo_launcher_startup_parts STATIC
  ${CMAKE_SOURCE_DIR}/launcher/runtime/startup_parts.cpp)
target_include_directories(mirvo_launcher_startup_parts PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(mirvo_launcher_startup_parts PRIVATE mirvo_product_flags PUBLIC user32)

add_library(mirvo_launcher_runtime OBJECT ${CMAKE_SOURCE_DIR}/launcher/runtime/program_start.cpp)
target_include_directories(mirvo_launcher_runtime PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(mirvo_launcher_runtime PRIVATE mirvo_product_flags
                      INTERFACE mirvo_launcher_startup_parts kernel32 user32 gcc)
# No start files, no runtime libraries: what is missing fails the link by name.
target_link_options(mirvo_launcher_runtime INTERFACE -nostdlib)

# Files of a listing, for the build's dependencies: the listed files that
# exist (the packer reports the missing ones itself).
function(mirvo_listed_files listing out_var)
  get_filename_component(listing_dir ${listing} DIRECTORY)
  file(STRINGS ${listing} listed)
  set(files)
  foreach(entry IN LISTS listed)
    string(STRIP "${entry}" entry)
    if(entry AND EXISTS ${listing_dir}/${entry})
      list(APPEND files ${listing_dir}/${entry})
    endif()
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# mirvo_launcher_code(<code library> <manifest library>
#     LISTING <file>           the distribution's listing
#     GENERATED <folder>       where the packer writes the manifest, totals,
#                              payload script and summary
#     [FILES <files...>]       the files it names (default: read from the
#                              listing, which then re-runs CMake when it changes)
#     [DEPENDS <targets...>])  targets that make those files
# Packs the distribution and builds the launcher's code against its totals
# (<code library>) and its manifest (<manifest library>, which links the code).
function(mirvo_launcher_code code manifest)
  cmake_parse_arguments(ARG "" "LISTING;GENERATED" "FILES;DEPENDS" ${ARGN})
  set(gen ${ARG_GENERATED})
  if(NOT ARG_FILES AND NOT ARG_DEPENDS)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LISTING})
    mirvo_listed_files(${ARG_LISTING} ARG_FILES)
  endif()
  set(generated ${gen}/distributive_manifest.cpp ${gen}/distributive_totals.h
                ${gen}/distributive_payload.rc ${gen}/distributive_summary.txt)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${MIRVO_PACKER} ${ARG_LISTING} ${gen}
    DEPENDS ${MIRVO_PACKER} ${ARG_LISTING} ${ARG_FILES} ${ARG_DEPENDS}
    COMMENT "Packing the distribution ${ARG_LISTING}"
    VERBATIM)
  add_custom_target(${code}_pack DEPENDS ${generated})

  # Every folder of the launcher but the program's entry and its own program
  # start, which only MirvoDst.exe links.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/launcher/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/launcher/entry.cpp
       ${CMAKE_SOURCE_DIR}/launcher/runtime/program_start.cpp
       ${CMAKE_SOURCE_DIR}/launcher/runtime/startup_parts.cpp)
  # The checksums are compiled as they stand, outside the link-time optimiser:
  # through it, the files' checksum ran its SSE2 loop at about 60 % of its
  # speed (bench/checksum), and the whole-image check's SSE2 loop made
  # binutils 2.40's ld crash (signal 11) at the link.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/launcher/payload/distributive_checksum.cpp
    ${CMAKE_SOURCE_DIR}/launcher/payload/image_check.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)
  add_library(${code} STATIC ${sources})
  add_dependencies(${code} ${code}_pack)
  target_include_directories(${code} PUBLIC ${CMAKE_SOURCE_DIR} ${gen})
  # No comctl32 here: test programs that show common controls link it
  # themselves.
  target_link_libraries(${code} PRIVATE mirvo_product_flags PUBLIC mirvo_common kernel32 user32)
  set_target_properties(${code} PROPERTIES MIRVO_GENERATED ${gen}
                        MIRVO_LISTING ${ARG_LISTING} MIRVO_PAYLOAD "${ARG_FILES}")

  add_library(${manifest} STATIC ${gen}/distributive_manifest.cpp)
  target_link_libraries(${manifest} PRIVATE mirvo_product_flags PUBLIC ${code})
endfunction()

# mirvo_launcher_program(<target>
#     CODE <code library>          the launcher's code (from mirvo_launcher_code)
#     MANIFEST <library | file>    its manifest library, or a generated manifest source
#     [PAYLOAD <folder>]           packer output whose payload script to embed
#                                  (default: the one CODE was packed with)
#     [PAYLOAD_FILES <files...>]   what that payload script reads
#     [OUTPUT_DIRECTORY <folder>])
# MirvoDst.exe from the entry, the resource script and the packed payload.
# Every launcher program of the build is made here, so they differ only in
# what they carry.
function(mirvo_launcher_program target)
  cmake_parse_arguments(ARG "" "CODE;MANIFEST;PAYLOAD;OUTPUT_DIRECTORY" "PAYLOAD_FILES" ${ARGN})
  if(ARG_PAYLOAD)
    set(gen ${ARG_PAYLOAD})
    set(payload ${ARG_PAYLOAD_FILES})
  else()
    get_target_property(gen ${ARG_CODE} MIRVO_GENERATED)
    get_target_property(payload ${ARG_CODE} MIRVO_PAYLOAD)
  endif()
  set(launcher ${CMAKE_SOURCE_DIR}/launcher)
  set_source_files_properties(${launcher}/MirvoDst.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/art/album.ico;${CMAKE_SOURCE_DIR}/art/welcome.bmp;${launcher}/resource_ids.h;\
${launcher}/MirvoDst.manifest")
  set_source_files_properties(${gen}/distributive_payload.rc PROPERTIES
    GENERATED TRUE OBJECT_DEPENDS "${payload}")
  set(sources ${launcher}/entry.cpp ${launcher}/MirvoDst.rc ${gen}/distributive_payload.rc)
  set(manifest_library)
  if(TARGET ${ARG_MANIFEST})
    set(manifest_library ${ARG_MANIFEST})
  else()
    list(APPEND sources ${ARG_MANIFEST})
  endif()
  add_executable(${target} WIN32 ${sources})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME MirvoDst)
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  target_include_directories(${target} PRIVATE ${launcher} ${CMAKE_SOURCE_DIR}/art)
  # The dialog reads the manifest, so the manifest comes after the code.
  target_link_libraries(${target} PRIVATE mirvo_product_flags ${ARG_CODE} ${manifest_library}
                        mirvo_launcher_runtime)
  # Sections at page boundaries of the file, so that the loader maps the
  # embedded files from it (launcher/MirvoDst.ld says why, and how the
  # sections are merged to keep the padding small).
  target_link_options(${target} PRIVATE -Wl,--file-alignment,0x1000
                      -Wl,-T,${launcher}/MirvoDst.ld)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${launcher}/MirvoDst.ld)
  # Part of the link, before the copy to dist/ and signing (added after
  # this): the resources made read-only and the base relocations moved into
  # a read-only section's last page, which saves .reloc's page of the file
  # (postlink/relocation_fold.h). A malformed image fails the build here.
  add_dependencies(${target} host_mirvo-postlink)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${MIRVO_POSTLINK})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${MIRVO_POSTLINK} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# Run after a test program's link (cmake/WineTests.cmake): says whether the
# linker took the box answerer from the test support library, as a file that
# CTest includes.
#   cmake -DMAP=<link map> -DOUT=<file> -P box_answerer_lock.cmake
file(STRINGS "${MAP}" answerer REGEX "libmirvo_test_support\\.a\\(dialog_answerer\\.cpp\\.obj\\)"
     LIMIT_COUNT 1)
if(answerer)
  set(line "set(mirvo_answers_boxes TRUE)\n")
else()
  set(line "set(mirvo_answers_boxes FALSE)\n")
endif()
file(WRITE "${OUT}.new" "${line}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")

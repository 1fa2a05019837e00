# cmake -DIN=<payload.rc> -DOUT=<payload.rc> -DDROP=<resource id> -P drop_resource.cmake
# Writes the packer's payload script without the embedded file of one id, for
# a launcher whose manifest names a file it does not carry.
file(STRINGS ${IN} lines)
set(kept "")
set(dropped FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^${DROP} 2305 ")
    set(dropped TRUE)
  else()
    string(APPEND kept "${line}\n")
  endif()
endforeach()
if(NOT dropped)
  message(FATAL_ERROR "no resource ${DROP} in ${IN}")
endif()
file(WRITE ${OUT} "${kept}")

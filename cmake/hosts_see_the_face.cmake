# cmake -DSOURCE_DIR=<the tree's src/> -P hosts_see_the_face.cmake
#
# A host sees its machine through the face the machine shows it
# (machine/host_face.h: the screen, the clock and its sound, the keyboard,
# the trace, the end) and through Machine itself, never the PC behind them.
# Fails, naming the file, when a file of src/host includes a header of
# machine/pc/.

cmake_minimum_required(VERSION 3.20)

set(failures 0)

file(GLOB_RECURSE host_files ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp)
foreach(file IN LISTS host_files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]machine/pc/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    message(SEND_ERROR "${name} includes ${header}: a host sees the machine through machine/host_face.h")
    math(EXPR failures "${failures} + 1")
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) of a host reach into the PC")
endif()
list(LENGTH host_files count)
message(STATUS "${count} host files see the machine through its face")

# cmake -DSOURCE_DIR=<the tree's root> -P format_layer.cmake
#
# The file formats lie beneath every layer that writes or reads them: a file
# of src/format may include only the format layer's own headers and those of
# src/files and src/text (and libraries'), and its libraries link only one
# another, tambrix_files and outside libraries. Fails, naming the file, for
# anything else, so that a format never comes to build on the machine, a
# host, the program or a converter.

cmake_minimum_required(VERSION 3.20)

set(failures 0)
set(below format files text)

file(GLOB_RECURSE source_files ${SOURCE_DIR}/src/format/*.h ${SOURCE_DIR}/src/format/*.cpp)
foreach(file IN LISTS source_files)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]*" top "${header}")
    if(NOT top IN_LIST below OR NOT EXISTS ${SOURCE_DIR}/src/${header})
      message(SEND_ERROR "${name} includes ${header}: the format layer builds on src/format, src/files and src/text alone")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

file(STRINGS ${SOURCE_DIR}/src/format/CMakeLists.txt libraries REGEX "^[ \t]*tambrix_glob_library\\(")
foreach(line IN LISTS libraries)
  string(REGEX REPLACE "^[ \t]*tambrix_glob_library\\(([^)]*)\\).*" "\\1" arguments "${line}")
  separate_arguments(arguments)
  set(links "")
  list(LENGTH arguments given)
  if(given GREATER 2)
    list(SUBLIST arguments 2 -1 links)
  endif()
  foreach(link IN LISTS links)
    if(NOT link MATCHES "^(format_.*|tambrix_files|.*::.*)$")
      list(GET arguments 0 library)
      message(SEND_ERROR "src/format/CMakeLists.txt: ${library} links ${link}: a format links only formats, tambrix_files and outside libraries")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} place(s) of src/format build on a layer above it")
endif()
list(LENGTH source_files count)
message(STATUS "${count} files of src/format build on nothing above them")

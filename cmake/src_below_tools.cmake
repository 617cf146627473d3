# cmake -DSOURCE_DIR=<the tree's root> -P src_below_tools.cmake
#
# tools/ holds the mains and the build-time makers, and builds on src/;
# nothing of src/ may build on tools/. Fails, naming the file, when a file of
# src/ includes a header that is not in src/ itself (beside the file or
# under src/) but is in tools/, or when a CMakeLists.txt of src/ names a
# folder of tools/.

cmake_minimum_required(VERSION 3.20)

set(failures 0)

file(GLOB_RECURSE source_files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(file IN LISTS source_files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(beside ${file} DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(EXISTS ${beside}/${header} OR EXISTS ${SOURCE_DIR}/src/${header})
      continue()
    endif()
    file(GLOB_RECURSE in_tools ${SOURCE_DIR}/tools/*/${header})
    if(EXISTS ${SOURCE_DIR}/tools/${header} OR in_tools)
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      message(SEND_ERROR "${name} includes ${header}, which is in tools/: src/ must not build on tools/")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE build_files ${SOURCE_DIR}/src/CMakeLists.txt ${SOURCE_DIR}/src/*.cmake)
foreach(file IN LISTS build_files)
  file(STRINGS ${file} lines REGEX "(PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)}/tools")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    message(SEND_ERROR "${name} names tools/ (${line}): src/ must not build on tools/")
    math(EXPR failures "${failures} + 1")
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} place(s) of src/ build on tools/")
endif()
list(LENGTH source_files count)
message(STATUS "${count} files of src/ build on nothing of tools/")

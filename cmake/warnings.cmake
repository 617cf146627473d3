# Every target of ours gets the same warnings; CI turns them into errors.
add_library(tambrix_warnings INTERFACE)
target_compile_options(tambrix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(TAMBRIX_WERROR)
  target_compile_options(tambrix_warnings INTERFACE -Werror)
endif()

if(TAMBRIX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt
                      -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/sanitizer_ignorelist.txt)
  add_link_options(-fsanitize=address,undefined)
elseif(TAMBRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tambrix_target(target): our warnings, and src/ as the root of its includes.
function(tambrix_target target)
  target_link_libraries(${target} PRIVATE tambrix_warnings)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# tambrix_glob_library(name DIR [DEPS...]): a static library of every .cpp
# under DIR, picked up anew whenever files come or go.
function(tambrix_glob_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  tambrix_target(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

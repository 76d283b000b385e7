# The test "format": every tracked C and C++ file of the checkout is laid out as .clang-format
# says. Run as cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P format.cmake; names each file that
# differs and the command that lays it out. Only files git tracks are read, never a build folder;
# a copy of the sources without git (an unpacked archive) is read by folder instead.
execute_process(COMMAND git ls-files -- *.c *.cc *.cpp *.h *.hpp
                WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE files RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(status EQUAL 0 AND NOT files STREQUAL "")
  string(REPLACE "\n" ";" files "${files}")
else()
  set(files "")
  foreach(folder src tests tools bench)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.cc
         ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hpp)
    list(APPEND files ${found})
  endforeach()
  if(files STREQUAL "")
    message(FATAL_ERROR "no C or C++ files found in ${SOURCE_DIR}")
  endif()
endif()

set(differing "")
foreach(file IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${file}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    list(APPEND differing ${file})
  endif()
endforeach()

if(differing)
  list(LENGTH differing count)
  list(JOIN differing "\n  " names)
  message(FATAL_ERROR "${count} file(s) differ from .clang-format:\n  ${names}\n"
                      "Lay them out with: ${CLANG_FORMAT} -i <file>")
endif()

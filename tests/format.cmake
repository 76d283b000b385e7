# The test "format": every tracked C and C++ file of the checkout is laid out as .clang-format
# says. Run as cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P format.cmake; names each file that
# differs and the command that lays it out. Only files git tracks are read, never a build folder.
execute_process(COMMAND git ls-files -- *.c *.cc *.cpp *.h *.hpp
                WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE files RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR files STREQUAL "")
  message(FATAL_ERROR "git ls-files found no C or C++ files in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${files}")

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

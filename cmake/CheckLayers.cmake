# Fails when a file of the program's folders includes a header of a folder
# that is not below it. The order, lowest first (folders on one line are
# peers and do not include each other):
#
#   base
#   model
#   color text effects
#   render
#   tools exchange
#   app
#
# platform/ and include/ lie below all of them. Tests, benchmarks and fuzz
# targets may include anything.
#
# Run as: cmake -DSOURCE_DIR=<root> -P CheckLayers.cmake
# The same order as folder:rank pairs.
set(folder_ranks base:1 model:2 color:3 text:3 effects:3 render:4 tools:5 exchange:5 app:6)

set(failures 0)
set(all_folders)
foreach(pair ${folder_ranks})
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 folder)
  list(GET parts 1 rank)
  set(RANK_${folder} ${rank})
  list(APPEND all_folders ${folder})
endforeach()

foreach(folder ${all_folders})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source ${sources})
    file(STRINGS ${source} lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]+[\"<]([a-z]+)/")
        set(target ${CMAKE_MATCH_1})
        if(DEFINED RANK_${target} AND NOT target STREQUAL folder
           AND RANK_${target} GREATER_EQUAL RANK_${folder})
          file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
          message("${shown}:${line_number}: ${folder}/ may not include ${target}/: ${line}")
          math(EXPR failures "${failures} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) reach a folder that is not below their own")
endif()
message(STATUS "every include reaches its own folder or a lower one")

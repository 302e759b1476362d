# Fails when a file of the program's folders includes a header of a folder
# that is not below it. The order, lowest first (folders on one line are
# peers and do not include each other):
#
#   base
#   model
#   color text effects
#   render
#   text/ui render/ui
#   tools exchange
#   app olehandler
#
# A sub-folder named here is a folder of its own, ranked apart from its
# parent: text/ may not include text/ui/, while text/ui/ may include text/.
# Sub-folders not named (app/frame, app/document, ...) belong to their
# parent's level. platform/ and include/ lie below all of them. Both
# "..." and <...> includes are read. Tests, benchmarks and fuzz targets may
# include anything.
#
# Run as: cmake -DSOURCE_DIR=<root> -P CheckLayers.cmake
# The same order as folder:rank pairs.
set(folder_ranks
    base:1 model:2 color:3 text:3 effects:3 render:4
    text/ui:5 render/ui:5 tools:6 exchange:6 app:7 olehandler:7)

set(failures 0)
set(all_folders)
set(top_folders)
foreach(pair ${folder_ranks})
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 folder)
  list(GET parts 1 rank)
  set(RANK_${folder} ${rank})
  list(APPEND all_folders ${folder})
  if(NOT folder MATCHES "/")
    list(APPEND top_folders ${folder})
  endif()
endforeach()

# The ranked folder a path (relative to the root) belongs to: its longest
# named prefix, or nothing when none is named.
function(ranked_folder_of path out)
  set(best "")
  foreach(folder ${all_folders})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/")
      string(LENGTH "${best}" best_length)
      if(length GREATER best_length)
        set(best ${folder})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

foreach(top ${top_folders})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${top}/*.cpp" "${SOURCE_DIR}/${top}/*.h")
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    ranked_folder_of("${shown}" folder)
    file(STRINGS ${source} lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]+[\"<]([^\">]+)[\">]")
        ranked_folder_of("${CMAKE_MATCH_1}" target)
        if(NOT target STREQUAL "" AND NOT target STREQUAL folder
           AND RANK_${target} GREATER_EQUAL RANK_${folder})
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

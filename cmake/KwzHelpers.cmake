# Gathers the .cpp files below the given folders (relative to the source root).
function(kwz_collect_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kwz_test(NAME <name> [LIBS <lib>...]): one GoogleTest program made of every
# .cpp file in the calling folder, registered with CTest as one test.
find_package(GTest REQUIRED)
# The program's private tool font lies beside the program, where the
# start-up looks for it.
function(kwz_copy_tool_font target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/app/res/QW_TOOL.FON $<TARGET_FILE_DIR:${target}>)
endfunction()

function(kwz_test)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Programs over the program's library start with its services installed.
  if("kwzcore" IN_LIST T_LIBS)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/program_services.cpp)
  endif()
  add_executable(${T_NAME} ${sources})
  if("kwzcore" IN_LIST T_LIBS)
    kwz_copy_tool_font(${T_NAME})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE KWZ_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  # Each test program gets its own Windows directory, cache directory and
  # scratch directory, so no test touches the user's and two builds testing
  # at once do not share a scratch file.
  set(windir ${CMAKE_BINARY_DIR}/windir/${T_NAME})
  set(scratch ${CMAKE_BINARY_DIR}/scratch/${T_NAME})
  file(MAKE_DIRECTORY ${windir} ${scratch})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
    "KWZ_DISPLAY=headless:1024x768x24;KWZ_WINDIR=${windir};ASAN_OPTIONS=detect_leaks=0;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/cache/${T_NAME};TEST_TMPDIR=${scratch}")
endfunction()

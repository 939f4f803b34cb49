# Helpers that give every folder the same shape: a library from the .cpp files of its
# folders (tests/ excluded), and one test program from each of those folders' tests/.

set(CHESS_WARNINGS -Wall -Wextra -Werror)
set(CHESS_SANITIZER_FLAGS "")
set(CHESS_SANITIZER_COMPILE_FLAGS "")
if(CHESS_SANITIZE)
  set(CHESS_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(CHESS_TSAN)
  set(CHESS_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(CHESS_SANITIZE OR CHESS_TSAN)
  # Sanitized code is built lightly optimised (quicker to build, clearer reports); GCC's
  # maybe-uninitialized analysis gives false alarms inside the standard library there.
  set(CHESS_SANITIZER_COMPILE_FLAGS -O1 -g -Wno-maybe-uninitialized)
  # The checked builds are the ones CI runs, so their asserts stay in.
  foreach(lang C CXX)
    foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
      string(REPLACE "-DNDEBUG" "" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()

function(chess_flags target)
  target_compile_options(${target} PRIVATE ${CHESS_WARNINGS} ${CHESS_SANITIZER_FLAGS}
                                           ${CHESS_SANITIZER_COMPILE_FLAGS})
  target_link_options(${target} PRIVATE ${CHESS_SANITIZER_FLAGS})
endfunction()

function(chess_sources out)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# chess_library(NAME DIRS d... [DEPS t...] [TEST_PROGRAMS p...] [TEST_FIXTURES f...]): DIRS are
# relative to the current folder ("." for itself); TEST_PROGRAMS are the programs of app/ its
# tests start, built before the tests so that they never run a stale one; TEST_FIXTURES are the
# CTest fixtures (a service started once per run) its tests need; TEST_DEPS what its tests link
# besides the library.
function(chess_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;TEST_DEPS;TEST_PROGRAMS;TEST_FIXTURES" ${ARGN})
  chess_sources(srcs ${ARG_DIRS})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    chess_flags(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  chess_record_layer(${name} DIRS ${ARG_DIRS} DEPS ${ARG_DEPS} TEST_PROGRAMS ${ARG_TEST_PROGRAMS}
                     TEST_DEPS ${ARG_TEST_DEPS})
  foreach(dir IN LISTS ARG_DIRS)
    chess_tests(${name} ${dir} "${ARG_TEST_PROGRAMS}" "${ARG_TEST_FIXTURES}" "${ARG_TEST_DEPS}")
  endforeach()
endfunction()

# One GoogleTest program per tests/ folder; each test case is its own CTest test.
function(chess_tests name dir programs fixtures test_deps)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tests/*.cpp)
  if(NOT tests)
    return()
  endif()
  if(dir STREQUAL ".")
    set(test_name ${name}_tests)
  else()
    string(REPLACE "/" "_" flat ${dir})
    set(test_name ${name}_${flat}_tests)
  endif()
  add_executable(${test_name} ${tests})
  target_link_libraries(${test_name} PRIVATE ${name} ${test_deps} GTest::gtest GTest::gmock
                                             GTest::gtest_main)
  target_compile_definitions(${test_name} PRIVATE CHESS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                  CHESS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${test_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(programs)
    add_dependencies(${test_name} ${programs})
  endif()
  chess_flags(${test_name})
  set(properties ENVIRONMENT "CHESS_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(fixtures)
    list(APPEND properties FIXTURES_REQUIRED "${fixtures}")
  endif()
  gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# chess_program(NAME [DEPS t...]): the sources of app/NAME/ become build/bin/NAME.
function(chess_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  chess_sources(srcs ${name})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  chess_flags(${name})
  chess_record_layer(${name} DIRS ${name} DEPS ${ARG_DEPS})
endfunction()

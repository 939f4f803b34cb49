# The layering check: every build (and `ctest`) runs tools/check_layering.py over the sources,
# which fails on an include outside the folder's may-use list (tools/layers.txt) or outside
# what the folder's target links, and on a test that starts a program its target does not
# declare. chess_record_layer() collects the targets for it.

function(chess_record_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;TEST_PROGRAMS;TEST_DEPS" ${ARGN})
  set(dirs "")
  foreach(dir IN LISTS ARG_DIRS)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    list(APPEND dirs ${rel})
  endforeach()
  list(JOIN dirs ";" dirs)
  list(JOIN ARG_DEPS ";" deps)
  list(JOIN ARG_TEST_PROGRAMS ";" programs)
  list(JOIN ARG_TEST_DEPS ";" test_deps)
  set_property(GLOBAL APPEND_STRING PROPERTY CHESS_LAYERS
                                             "${name}\t${dirs}\t${deps}\t${programs}\t${test_deps}\n")
endfunction()

# Called once at the end of the top CMakeLists.txt, when every target is recorded.
function(chess_layering_check)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  get_property(layers GLOBAL PROPERTY CHESS_LAYERS)
  set(targets_file ${CMAKE_BINARY_DIR}/layering/targets.txt)
  file(CONFIGURE OUTPUT ${targets_file} CONTENT "${layers}")
  set(script ${PROJECT_SOURCE_DIR}/tools/check_layering.py)
  set(table ${PROJECT_SOURCE_DIR}/tools/layers.txt)
  file(STRINGS ${table} lines REGEX "^[a-z_]+:")
  set(sources "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ":.*" "" folder "${line}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  set(command ${Python3_EXECUTABLE} ${script} --root ${PROJECT_SOURCE_DIR} --targets ${targets_file})
  set(stamp ${CMAKE_BINARY_DIR}/layering/checked)
  add_custom_command(OUTPUT ${stamp} COMMAND ${command} COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${script} ${table} ${targets_file} ${sources}
                     COMMENT "Checking the includes against the layering" VERBATIM)
  add_custom_target(layering ALL DEPENDS ${stamp})
  add_test(NAME layering COMMAND ${command})
endfunction()

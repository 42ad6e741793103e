# One static library per source folder. Sources are picked up by glob so that
# adding a module is adding its .h/.cpp pair.
# dq_folder_library(<folder> [EXCLUDE <file names>])
function(dq_folder_library name)
  cmake_parse_arguments(L "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.c)
  foreach(file ${L_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${file})
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg)
endfunction()

# Test helper: dq_add_test(<name> SOURCES a.cpp ... LIBS lib ... [GUI] [WHOLE_PROGRAM])
# GUI tests run under Xvfb (real X11 windows); whole-program tests share one lock.
# DQ_PLAYER_EXE is the program with its test seams (tests/CMakeLists.txt),
# DQ_PRODUCT_EXE the program users run.
function(dq_add_test name)
  cmake_parse_arguments(T "GUI;WHOLE_PROGRAM" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    DQ_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    DQ_PLAYER_EXE="$<TARGET_FILE:dqplayer_testing>"
    DQ_PRODUCT_EXE="$<TARGET_FILE:dqplayer>"
    DQ_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  # Every test gets a private HOME (settings, registry file, folders); window
  # tests also get their own Xvfb screen.
  if(T_GUI OR T_WHOLE_PROGRAM)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test --display $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test $<TARGET_FILE:${name}>)
  endif()
  if(T_WHOLE_PROGRAM)
    add_dependencies(${name} dqplayer dqplayer_testing)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK whole_program)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

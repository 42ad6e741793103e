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
  # Compiled in batches of a few files: the Qt headers, most of each file's
  # compile, are then read once a batch, which halves a cold build.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg)
endfunction()

# Test helper: dq_add_test(<name> SOURCES a.cpp ... LIBS lib ... [GUI] [WHOLE_PROGRAM] [TIMEOUT <s>])
# GUI tests run under Xvfb (real X11 windows). Whole-program tests run beside
# each other and beside the rest: each has its own X screen, window manager,
# home and runtime folder, where the player's one-copy lock and its search
# for other copies look.
# DQ_PLAYER_EXE is the program with its test seams (tests/CMakeLists.txt),
# DQ_PRODUCT_EXE the program users run.
# TIMEOUT (default 180 s, none above 240) is the most the whole test may take
# in the sanitizer build on a slow, loaded two-core machine: about six times
# its time in the normal build on a quiet one. scripts/run-test prints where
# a test hangs a little before CTest would end it without a word.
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
  set(display)
  if(T_GUI OR T_WHOLE_PROGRAM)
    set(display --display)
  endif()
  if(T_WHOLE_PROGRAM)
    add_dependencies(${name} dqplayer dqplayer_testing)
  endif()
  dq_test_command(${name} "${T_TIMEOUT}" ${display} $<TARGET_FILE:${name}>)
endfunction()

# dq_test_command(<test name> <timeout or empty> [--display] <command> [arguments])
# One CTest test through scripts/run-test: its limit, and exit code 77 (a
# test that could not run here) reported as skipped.
function(dq_test_command name timeout)
  if(NOT timeout)
    set(timeout 180)
  endif()
  # The hang report (a gdb stack of every thread) needs time of its own.
  math(EXPR limit "${timeout} - 20")
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test --limit ${limit} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE 77)
endfunction()

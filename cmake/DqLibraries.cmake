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

# Test helper:
#   dq_add_test(<name> SOURCES a.cpp ... LIBS lib ... [GUI] [WHOLE_PROGRAM] [TIMEOUT <s>]
#               [DEPENDS <targets>] [DEFINITIONS <compile definitions>])
# GUI tests run under Xvfb (real X11 windows); whole-program tests share one
# lock: each starts the player with its window manager, and two of them at
# once beside other tests and busy processes on two cores overran their waits.
# DQ_PLAYER_EXE is the program with its test seams (tests/CMakeLists.txt),
# DQ_PRODUCT_EXE the program users run.
# TIMEOUT (default 180 s; tests/README.md names the longer ones) is the most
# the whole test may take in the sanitizer build on a slow, loaded two-core
# machine: about six times its time in the normal build on a quiet one. At
# that limit scripts/run-test prints where the test hangs and ends it; CTest
# would end it without a word, later (dq_test_command).
# DEPENDS: what the test runs besides itself; DEFINITIONS: compile
# definitions it needs, given to its whole program (below).
#
# The tests of a folder are compiled into one program, <folder>_tests
# (support/testRegistry.h, support/testRunner.cpp), which runs one test a
# process: `<folder>_tests <name> [arguments]`. Each test reading the Qt
# headers again, and linking on its own, was most of a cold build. A test
# still maps what it did alone: the program holds only tests with the same
# libraries from outside the project (Qt Network, libcrypto), since a test
# may check what the process has loaded; our own static libraries add only
# code that nothing calls.
# A program's files are compiled a few to a translation unit (unity build),
# as the libraries are: the Qt headers are then read once a batch, not once
# a test. Each file is still written as if alone, so the helpers it keeps to
# itself (anonymous namespace, static) have names no other file of its
# folder uses; a file that cannot share a batch says why and sets
# SKIP_UNITY_BUILD_INCLUSION (and then needs support/testRegistry.h given
# with -include as a compile option of its own). CMake compiles a source
# with compile options, definitions or include folders of its own alone,
# hence the registry header comes in through the batch file and the tests'
# definitions are the program's.
function(dq_add_test name)
  cmake_parse_arguments(T "GUI;WHOLE_PROGRAM" "TIMEOUT" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(outside)
  foreach(lib ${T_LIBS})
    set(imported TRUE)
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
    endif()
    # The platform library links libxcb already.
    if(imported AND NOT lib MATCHES "^(xcb|PkgConfig::XCB)$")
      string(REGEX REPLACE "^.*::" "" short ${lib})
      string(TOLOWER ${short} short)
      list(APPEND outside ${short})
    endif()
  endforeach()
  list(SORT outside)
  list(PREPEND outside ${folder}_tests)
  list(JOIN outside _ program)
  if(NOT TARGET ${program})
    add_executable(${program})
    # The test's QTEST_MAIN registers the test instead of defining main():
    # the registry header comes ahead of the batch's first file (it is read
    # once), and not into CMake's own moc file, which needs no Qt Test.
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
      UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"support/testRegistry.h\"")
    # gcc takes a test file included into its batch for a header, and warns
    # of a test class that holds a type of its file's anonymous namespace;
    # the batch is one translation unit, where both are equally private.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
    endif()
    target_link_libraries(${program} PRIVATE Qt6::Test dq_test_runner)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${program} PRIVATE
      DQ_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
      DQ_PLAYER_EXE="$<TARGET_FILE:dqplayer_testing>"
      DQ_PRODUCT_EXE="$<TARGET_FILE:dqplayer>"
      DQ_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output")
  endif()
  target_sources(${program} PRIVATE ${T_SOURCES})
  target_link_libraries(${program} PRIVATE ${T_LIBS})
  if(T_DEFINITIONS)
    target_compile_definitions(${program} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${program} ${T_DEPENDS})
  endif()
  # Every test gets a private HOME (settings, registry file, folders); window
  # tests also get their own Xvfb screen.
  set(display)
  if(T_GUI OR T_WHOLE_PROGRAM)
    set(display --display)
  endif()
  if(T_WHOLE_PROGRAM)
    add_dependencies(${program} dqplayer dqplayer_testing)
  endif()
  set_property(GLOBAL PROPERTY DQ_TEST_RUN_${name} "${display};$<TARGET_FILE:${program}>;${name}")
  set_property(GLOBAL PROPERTY DQ_TEST_WHOLE_PROGRAM_${name} ${T_WHOLE_PROGRAM})
  dq_test_variant(${name} ${name} "${T_TIMEOUT}")
endfunction()

# dq_test_variant(<variant name> <test> <timeout or empty> [arguments])
# Another CTest test of a test added with dq_add_test: the same program and
# screen, with the variant's own limit, arguments and (set after this call)
# environment.
function(dq_test_variant variant test timeout)
  get_property(run GLOBAL PROPERTY DQ_TEST_RUN_${test})
  get_property(whole_program GLOBAL PROPERTY DQ_TEST_WHOLE_PROGRAM_${test})
  if(NOT run)
    message(FATAL_ERROR "dq_test_variant: no test ${test} added before ${variant}")
  endif()
  dq_test_command(${variant} "${timeout}" ${run} ${ARGN})
  if(whole_program)
    set_tests_properties(${variant} PROPERTIES RESOURCE_LOCK whole_program)
  endif()
endfunction()

# dq_test_command(<test name> <timeout or empty> [--display] <command> [arguments])
# One CTest test through scripts/run-test: its limit, and exit code 77 (a
# test that could not run here) reported as skipped.
function(dq_test_command name timeout)
  if(NOT timeout)
    set(timeout 180)
  endif()
  # The test's limit is scripts/run-test's, which then prints where it hung;
  # CTest's own, which kills without a word, comes later, after room for that
  # report: gdb may take up to a minute to attach to a sanitizer build's test
  # on a loaded machine, and twenty seconds were seen to cut it off.
  math(EXPR ctest_limit "${timeout} + 90")
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test --name ${name} --limit ${timeout} ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ctest_limit} SKIP_RETURN_CODE 77)
endfunction()

# Sanitizer and fuzzing builds.
#
#   -DDQ_SANITIZE=address,undefined   every target built with ASan + UBSan (gcc or clang);
#                                     any report ends the process with an error.
#   -DDQ_FUZZ=ON                      (clang with DQ_SANITIZE, the default there) the
#                                     targets under tests/fuzz/ become libFuzzer programs.
#
# Run-time defaults (halt on error, the leak suppressions file) are compiled
# into every executable, so plain ctest, the fuzz script and a hand-started
# dqplayer all behave the same. ASAN_OPTIONS & co. still override them.

set(DQ_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")

set(_dq_fuzz_default OFF)
if(DQ_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_dq_fuzz_default ON)
endif()
option(DQ_FUZZ "Build tests/fuzz targets as libFuzzer programs (clang with DQ_SANITIZE)" ${_dq_fuzz_default})

if(DQ_SANITIZE)
  set(_dq_san_compile -fsanitize=${DQ_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND DQ_SANITIZE MATCHES "undefined")
    # clang's -fsanitize=function checks indirect calls against the callee's
    # type signature; Qt's slot thunks call through deliberately cast pointers.
    list(APPEND _dq_san_compile -fno-sanitize=function)
  endif()
  add_compile_options(${_dq_san_compile})
  add_link_options(-fsanitize=${DQ_SANITIZE})
endif()

if(DQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT DQ_SANITIZE)
    message(FATAL_ERROR "DQ_FUZZ needs clang and DQ_SANITIZE (e.g. address,undefined)")
  endif()
  # Coverage feedback for the fuzzer from every library the targets call.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Links the run-time defaults into every executable of the project. Called
# once at the end of the top-level CMakeLists, when all targets exist.
function(dq_sanitizer_finish)
  if(NOT DQ_SANITIZE)
    return()
  endif()
  add_library(dq_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizer/sanitizer_defaults.cpp)
  set_target_properties(dq_sanitizer_defaults PROPERTIES AUTOMOC OFF)
  target_compile_definitions(dq_sanitizer_defaults PRIVATE
    DQ_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp")
  set(_dirs ${PROJECT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE")
        target_link_libraries(${_t} PRIVATE dq_sanitizer_defaults)
      endif()
    endforeach()
  endwhile()
endfunction()

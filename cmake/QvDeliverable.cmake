# Helpers that every deliverable uses, so that each one is declared the same way.
#
#   qv_add_library(<name> SHARED|MODULE|STATIC|OBJECT
#                  [SOURCES <files>...]        default: src/*.cpp of the current folder
#                  [PUBLIC_LIBS <libs>...] [PRIVATE_LIBS <libs>...]
#                  [EXPORT_DEFINE <macro>])    defined while building <name>
#   qv_add_executable(<name> SOURCES <files>... [LIBS <libs>...])
#   qv_add_tests(<name> [SOURCES <files>...] [LIBS <libs>...] [TIMEOUT <s>]
#                  [CASE_PROCESSES <suites>...])
#                  builds <name>_tests (default sources: tests/*.cpp), registers each
#                  test suite with CTest as "<Suite>.*" (one process runs its cases; the
#                  CASE_PROCESSES suites, whose cases set process-wide state once, get a
#                  process and a test "<Suite>.<Case>" per case; TIMEOUT is per case),
#                  labelled <name>, with QT_QPA_PLATFORM=offscreen
#                  (a test that needs more of the environment sets it itself)
#   qv_add_bench(<name> [SOURCES <files>...] [LIBS <libs>...])
#                  builds <name>_bench (default sources: bench/*.cpp); never run by CTest
#   qv_add_fuzz(<target> SOURCES <files>... [LIBS <libs>...])
#                  only with -DQV_FUZZ=ON and clang; <target> is named
#                  <library>_fuzz_<what>, e.g. QV_Rpc_fuzz_package_parser
#   qv_unity_alone(<files>...)
#                  sources whose file-local names clash with a neighbour's in a unity batch
#   qv_link_no_undefined(<target>)
#                  a shared library must resolve every symbol at its own link
#   qv_add_child_folders()
#                  adds every sub-folder that has a CMakeLists.txt

set(QV_WARNINGS -Wall -Wextra)
set(_QV_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Unity builds: a target's sources are compiled a few at a time in one translation unit, so
# the Qt, Boost and Asio headers are parsed and their templates instantiated once per batch
# instead of once per file. Most of a build's time went there. A source that cannot share
# a unit (file-local names clashing with a neighbour's) sets SKIP_UNITY_BUILD_INCLUSION.
# Sixteen sources a batch: half the header parsing of eight, and on two cores still enough
# units to keep both busy. (Named anew when it went from eight to sixteen, so that build
# folders configured before take the new size, as CI's fresh ones do.)
option(QV_UNITY "Compile each target's sources in batches" ON)
set(QV_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
function(_qv_unity target)
  if(QV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    # In a batch every source but the unit is an included file, so gcc would take a source's
    # own file-local types in its classes for a header's fault.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
# qv_unity_alone(<files>...): these sources (relative to the current folder) keep a
# translation unit of their own.
function(qv_unity_alone)
  foreach(f IN LISTS ARGN)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

set(QV_SANITIZE_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
if(QV_SANITIZE)
  add_compile_options(${QV_SANITIZE_COMPILE_OPTIONS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # UBSan stops at the first finding, so the fuzzer reports it instead of printing and going on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# clang leaves the sanitizer runtimes out of shared libraries (the executable brings them),
# so a sanitized clang build cannot ask a shared library to resolve everything itself.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (QV_SANITIZE OR QV_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize="))
  set(QV_NO_UNDEFINED_SUPPORTED OFF)
else()
  set(QV_NO_UNDEFINED_SUPPORTED ON)
endif()

function(qv_link_no_undefined target)
  if(QV_NO_UNDEFINED_SUPPORTED)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(_qv_default_sources out pattern)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

function(qv_add_library name kind)
  cmake_parse_arguments(A "" "EXPORT_DEFINE" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT A_SOURCES)
    _qv_default_sources(A_SOURCES "src/*.cpp")
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  _qv_unity(${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  if(A_EXPORT_DEFINE)
    target_compile_definitions(${name} PRIVATE ${A_EXPORT_DEFINE})
  endif()
  if(A_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  if(kind STREQUAL "MODULE")
    set_target_properties(${name} PROPERTIES PREFIX "lib")
  endif()
endfunction()

function(qv_add_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${QV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

function(qv_add_tests name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;CASE_PROCESSES" ${ARGN})
  if(NOT A_SOURCES)
    _qv_default_sources(A_SOURCES "tests/*.cpp")
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set(t ${name}_tests)
  add_executable(${t} ${A_SOURCES})
  _qv_unity(${t})
  target_compile_options(${t} PRIVATE ${QV_WARNINGS})
  target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${t} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${t} PRIVATE QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(QV_SANITIZE)
    # A position-dependent program has its own pointers fixed at link time: the sanitizers'
    # tables of every check and global otherwise make about two million relocations that
    # each start of a test program applies.
    target_link_options(${t} PRIVATE -no-pie)
  endif()
  # One CTest test per test suite, listed from the program before the tests run
  # (QvGTestSuites.cmake).
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${t}_include.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"set(QV_GTEST_EXE [==[$<TARGET_FILE:${t}>]==])
set(QV_GTEST_TARGET [==[${t}]==])
set(QV_GTEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${t}_suites.cmake]==])
set(QV_GTEST_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(QV_GTEST_LABEL [==[${name}]==])
set(QV_GTEST_TIMEOUT ${A_TIMEOUT})
set(QV_GTEST_CASE_PROCESSES [==[${A_CASE_PROCESSES}]==])
include([==[${_QV_CMAKE_DIR}/QvGTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

function(qv_add_bench name)
  if(NOT QV_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    _qv_default_sources(A_SOURCES "bench/*.cpp")
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  set(t ${name}_bench)
  add_executable(${t} ${A_SOURCES})
  _qv_unity(${t})
  target_compile_options(${t} PRIVATE ${QV_WARNINGS})
  target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${t} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(QV_SANITIZE)
    # The test command builds the benchmarks only to keep them building (figures come from a
    # release tree): their own code without instrumentation or debug information costs half
    # as much to compile. The sanitized libraries still bring their runtime at the link.
    get_target_property(_opts ${t} COMPILE_OPTIONS)
    if(_opts)
      list(REMOVE_ITEM _opts ${QV_SANITIZE_COMPILE_OPTIONS})
      set_property(TARGET ${t} PROPERTY COMPILE_OPTIONS ${_opts})
    endif()
    target_compile_options(${t} PRIVATE -g0)
  endif()
  target_compile_definitions(${t} PRIVATE QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endfunction()

function(qv_add_fuzz target)
  if(NOT QV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  # Called from a library's fuzz/ folder or from the library's own CMakeLists.txt.
  set(_lib_dir ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(_leaf ${_lib_dir} NAME)
  if(_leaf STREQUAL "fuzz")
    get_filename_component(_lib_dir ${_lib_dir} DIRECTORY)
  endif()
  # testing/fuzz: the harnesses' own helpers (a scratch folder removed at the run's end).
  target_include_directories(${target} PRIVATE ${_lib_dir}/src ${PROJECT_SOURCE_DIR}/testing/fuzz)
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in name order:
# each one is a deliverable or a helper library, so a new one needs no edit here.
macro(qv_add_child_folders)
  file(GLOB _qv_children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _qv_children)
  foreach(_qv_child IN LISTS _qv_children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_qv_child}/CMakeLists.txt)
      add_subdirectory(${_qv_child})
    endif()
  endforeach()
endmacro()

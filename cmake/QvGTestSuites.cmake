# Run by CTest before the tests (from a test folder's include file, see qv_add_tests): lists the
# cases of one GoogleTest program and registers one CTest test per test suite, named
# "<Suite>.*", that runs the suite's cases in one process. One process per case paid the
# sanitized program's start (loading and relocating its libraries, registering its globals)
# for each of about two thousand cases, most of the test run's time; a table-driven suite of
# hundreds of cases paid it hundreds of times. Every case's result is in the test's output
# (ctest -V, and --output-on-failure names the failed cases).
#
# In: QV_GTEST_EXE, QV_GTEST_TARGET, QV_GTEST_LIST (the generated file), QV_GTEST_WORKDIR,
#     QV_GTEST_LABEL, QV_GTEST_TIMEOUT (seconds a case may take), QV_GTEST_CASE_PROCESSES
#     (suites whose cases each run in a process of their own, registered as "<Suite>.<Case>").

# CTest reads this with no policies set; include() scopes this to the file.
cmake_policy(VERSION 3.25)

if(NOT EXISTS "${QV_GTEST_EXE}")
  # Not built (yet): one test that fails and says so, as gtest_discover_tests does.
  add_test("${QV_GTEST_TARGET}_NOT_BUILT" "${QV_GTEST_TARGET}_NOT_BUILT")
  return()
endif()

# The list is made again when the program or this file changed, or the test folder's settings.
string(REPLACE ";" " " _qv_key "# ${QV_GTEST_LABEL} ${QV_GTEST_TIMEOUT} ${QV_GTEST_CASE_PROCESSES}")
set(_qv_old_key "")
if(EXISTS "${QV_GTEST_LIST}")
  file(STRINGS "${QV_GTEST_LIST}" _qv_old_key LIMIT_COUNT 1)
endif()
if(NOT _qv_old_key STREQUAL _qv_key
    OR "${QV_GTEST_EXE}" IS_NEWER_THAN "${QV_GTEST_LIST}"
    OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${QV_GTEST_LIST}")
  execute_process(COMMAND "${QV_GTEST_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${QV_GTEST_WORKDIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE _qv_out
    ERROR_VARIABLE _qv_err
    RESULT_VARIABLE _qv_rc)
  if(NOT _qv_rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${QV_GTEST_EXE} failed (${_qv_rc}):\n${_qv_out}\n${_qv_err}")
  endif()

  # Only suite names and case counts are needed: keep the list syntax out of the lines.
  string(REPLACE ";" "," _qv_out "${_qv_out}")
  string(REPLACE "[" "(" _qv_out "${_qv_out}")
  string(REPLACE "]" ")" _qv_out "${_qv_out}")
  string(REPLACE "\\" "/" _qv_out "${_qv_out}")
  string(REPLACE "\n" ";" _qv_lines "${_qv_out}")

  set(_qv_suites "")
  set(_qv_suite "")
  foreach(_qv_line IN LISTS _qv_lines)
    if(_qv_line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      set(_qv_suite "${CMAKE_MATCH_1}")
      list(APPEND _qv_suites "${_qv_suite}")
      set(_qv_cases_${_qv_suite} 0)
      set(_qv_disabled_${_qv_suite} 0)
    elseif(_qv_suite AND _qv_line MATCHES "^  ([^ ]+)")
      math(EXPR _qv_cases_${_qv_suite} "${_qv_cases_${_qv_suite}} + 1")
      list(APPEND _qv_names_${_qv_suite} "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_1 MATCHES "^DISABLED_" OR _qv_suite MATCHES "^DISABLED_")
        math(EXPR _qv_disabled_${_qv_suite} "${_qv_disabled_${_qv_suite}} + 1")
      endif()
    endif()
  endforeach()

  set(_qv_script "${_qv_key}\n")
  foreach(_qv_suite IN LISTS _qv_suites)
    if(_qv_suite IN_LIST QV_GTEST_CASE_PROCESSES)
      # A suite whose cases set process-wide state once: a process for each case.
      foreach(_qv_case IN LISTS _qv_names_${_qv_suite})
        set(_qv_name "${_qv_suite}.${_qv_case}")
        string(APPEND _qv_script
          "add_test([==[${_qv_name}]==] [==[${QV_GTEST_EXE}]==] [==[--gtest_filter=${_qv_name}]==])\n"
          "set_tests_properties([==[${_qv_name}]==] PROPERTIES"
          " WORKING_DIRECTORY [==[${QV_GTEST_WORKDIR}]==]"
          " LABELS [==[${QV_GTEST_LABEL}]==]"
          " TIMEOUT ${QV_GTEST_TIMEOUT}"
          " ENVIRONMENT QT_QPA_PLATFORM=offscreen"
          " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
        if(_qv_case MATCHES "^DISABLED_" OR _qv_suite MATCHES "^DISABLED_")
          string(APPEND _qv_script " DISABLED TRUE")
        endif()
        string(APPEND _qv_script ")\n")
      endforeach()
      continue()
    endif()
    set(_qv_name "${_qv_suite}.*")
    math(EXPR _qv_enabled "${_qv_cases_${_qv_suite}} - ${_qv_disabled_${_qv_suite}}")
    # Each case keeps the time it had alone; a hung case still ends the run within 15 minutes.
    math(EXPR _qv_timeout "${QV_GTEST_TIMEOUT} * ${_qv_enabled}")
    if(_qv_timeout GREATER 900)
      set(_qv_timeout 900)
    endif()
    if(_qv_timeout LESS QV_GTEST_TIMEOUT)
      set(_qv_timeout ${QV_GTEST_TIMEOUT})
    endif()
    string(APPEND _qv_script
      "add_test([==[${_qv_name}]==] [==[${QV_GTEST_EXE}]==] [==[--gtest_filter=${_qv_name}]==])\n"
      "set_tests_properties([==[${_qv_name}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${QV_GTEST_WORKDIR}]==]"
      " LABELS [==[${QV_GTEST_LABEL}]==]"
      " TIMEOUT ${_qv_timeout}"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen"
      # Skipped only when every case skipped: the summary ends with the skipped list, where a
      # failure would follow it.
      " SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$]==]")
    if(_qv_enabled EQUAL 0)
      string(APPEND _qv_script " DISABLED TRUE")
    endif()
    string(APPEND _qv_script ")\n")
  endforeach()
  file(WRITE "${QV_GTEST_LIST}" "${_qv_script}")
endif()

include("${QV_GTEST_LIST}")

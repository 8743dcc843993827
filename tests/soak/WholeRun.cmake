# SPDX-License-Identifier: GPL-2.0-or-later
# Runs RUNNER on SCRIPT and checks that the run went from start-up through a winner dialog and the
# about box to the exit item, with status 0 and nothing at all on stderr (so no sanitizer report,
# no leak report).
execute_process(COMMAND ${RUNNER} ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}\n${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "stderr is not empty:\n${err}")
endif()
foreach(line "winner Ewin.jpg" "about" "exit")
  string(FIND "${out}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no line '${line}' in the output")
  endif()
endforeach()
string(REGEX MATCH "exit\n$" ending "${out}")
if(NOT ending)
  message(FATAL_ERROR "the output does not end with 'exit'")
endif()

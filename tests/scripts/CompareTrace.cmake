# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the runner on SCRIPT and compares its standard output and exit status with SCRIPT's
# .expected file (and .status file, where one exists; 0 otherwise).
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
execute_process(COMMAND ${RUNNER} ${SCRIPT}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
set(expected_status 0)
if(EXISTS ${dir}/${name}.status)
  file(STRINGS ${dir}/${name}.status expected_status LIMIT_COUNT 1)
endif()
if(NOT "${status}" STREQUAL "${expected_status}")
  message(FATAL_ERROR "${name}: exit status ${status}, expected ${expected_status}\n${errors}")
endif()
file(READ ${dir}/${name}.expected expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
  execute_process(COMMAND diff -u ${dir}/${name}.expected ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual
                  OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "${name}: output differs from ${name}.expected\n${difference}")
endif()

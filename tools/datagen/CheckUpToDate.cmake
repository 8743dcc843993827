# Regenerates Data/ and the icon into OUT and compares them byte for byte with the committed
# files under SOURCE. Run by CTest as datagen.data_up_to_date.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT}/Data RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tamblix-datagen failed (${status})")
endif()
execute_process(COMMAND ${GENERATOR} --icon ${OUT}/GameIcon.inc RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tamblix-datagen --icon failed (${status})")
endif()

file(GLOB fresh RELATIVE ${OUT}/Data ${OUT}/Data/*)
set(stale "")
foreach(name ${fresh})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/Data/${name} ${SOURCE}/Data/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale "Data/${name}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/GameIcon.inc ${SOURCE}/ui/GameIcon.inc
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  list(APPEND stale "ui/GameIcon.inc")
endif()
if(stale)
  list(JOIN stale "\n  " listed)
  message(FATAL_ERROR "not what the generator draws now:\n  ${listed}\n"
                      "regenerate with: cmake --build build --target regenerate-data")
endif()
message(STATUS "Data/ and ui/GameIcon.inc are up to date")

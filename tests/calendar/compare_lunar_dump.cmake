# Runs lunar-dump over its whole range and compares its output with the reference file line by
# line: lunar date, solar term and festivals of every day from 1901-02-19 to 2048-12-31.
execute_process(COMMAND ${DUMP} 1901-02-19 2048-12-31 OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lunar-dump failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol ${OUT} ${REFERENCE}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "lunar-dump output ${OUT} differs from ${REFERENCE}")
endif()

# Script-mode helper shared by the install and package tests: run(cmd args...)
# runs one step from WORK_DIR, stops the script with its output when it fails,
# and leaves its standard output in LAST_OUTPUT.
# Run from the scratch folder: nothing the consumers load may depend on the
# working folder.
function(run)
  execute_process(COMMAND ${ARGV} WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

# Two runs of the game on one data folder: FIRST from an empty folder, then SECOND on what it left.
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
foreach(script IN ITEMS "${FIRST}" "${SECOND}")
    execute_process(COMMAND "${APEBREAK}" --headless --data-dir "${DATA}" --content "${CONTENT}" --script "${script}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message("${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${script}: exit code ${rc}\n--- output\n${out}\n--- errors\n${err}")
    endif()
endforeach()

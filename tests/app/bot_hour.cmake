# An hour of game time played by the built-in bot on a fresh data directory, through the
# real executable: it must end with status 0, write no error line, and finish and pay
# several matches. Run with -DHANDDUEL=<binary> -DDATA_DIR=<scratch directory>.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(COMMAND "${HANDDUEL}" --headless --bot --seconds 3600 -v --data-dir "${DATA_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE log)
file(REMOVE_RECURSE "${DATA_DIR}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}:\n${log}")
endif()
string(REGEX MATCHALL "(^|\n)error[^\n]*" errors "${log}")
if(errors)
    message(FATAL_ERROR "error lines in the log:${errors}")
endif()
string(REGEX MATCHALL "match payout : [0-9]+" payouts "${log}")
list(LENGTH payouts paid)
if(paid LESS 6)
    message(FATAL_ERROR "only ${paid} matches paid in an hour:\n${log}")
endif()
message(STATUS "${paid} matches paid")

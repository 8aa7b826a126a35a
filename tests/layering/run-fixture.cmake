cmake_minimum_required(VERSION 3.25)
# Runs the include check over the planted tree beside this file and compares what it
# reports, line by line, with expected.txt; the check must also fail.
#   cmake -DCHECK=<scripts/check-layers.cmake> -P tests/layering/run-fixture.cmake
get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${here}/src -DALLOW_LIST=${here}/allowed.txt -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed over planted upward includes:\n${out}${err}")
endif()
string(REPLACE "\n" ";" reported "${out}${err}")
list(FILTER reported INCLUDE REGEX "^(src/|check-layers: allow-list)")
file(STRINGS "${here}/expected.txt" expected)
if(NOT reported STREQUAL expected)
    string(REPLACE ";" "\n" reported_text "${reported}")
    string(REPLACE ";" "\n" expected_text "${expected}")
    message(FATAL_ERROR "reported:\n${reported_text}\n\nexpected:\n${expected_text}")
endif()
list(LENGTH expected count)
message("the check reported exactly the ${count} expected lines")

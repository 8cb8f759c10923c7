# Runs one fuzz target (FUZZER, with the arguments ARGS) as a test: on success it shows the
# target's final figures, on failure everything the target printed, its crash report included.
execute_process(COMMAND ${FUZZER} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "${FUZZER} ended with ${result}")
endif()
string(REGEX MATCHALL "(Done [^\n]*|stat::[^\n]*)" figures "${output}")
list(JOIN figures "\n" figures)
message(STATUS "${figures}")

# Runs both report tables over the same cases and fails, showing the difference, unless their
# outputs are equal byte for byte.
execute_process(COMMAND ${REPORT_TABLE} ${CASES} OUTPUT_FILE ${OUT}/reports-cpp.txt RESULT_VARIABLE cpp)
execute_process(COMMAND ${CARGO} run --offline --quiet --example report_table -- ${CASES}
  WORKING_DIRECTORY ${RUST_DIR} OUTPUT_FILE ${OUT}/reports-rust.txt RESULT_VARIABLE rust)
if(NOT cpp EQUAL 0 OR NOT rust EQUAL 0)
  message(FATAL_ERROR "report_table failed: C++ ${cpp}, Rust ${rust}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/reports-cpp.txt ${OUT}/reports-rust.txt
  RESULT_VARIABLE different)
if(different)
  execute_process(COMMAND diff -u ${OUT}/reports-cpp.txt ${OUT}/reports-rust.txt)
  message(FATAL_ERROR "the C++ runtime and the Rust crate render the cases differently")
endif()
file(STRINGS ${OUT}/reports-cpp.txt cases REGEX "^== line ")
list(LENGTH cases count)
message(STATUS "${count} cases rendered alike")

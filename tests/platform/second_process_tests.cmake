# Two processes at once: the single-instance guard against another copy of the program, and
# files of the diary that another program holds open for a moment (Windows).
add_executable(second_process ${CMAKE_CURRENT_LIST_DIR}/second_process.cpp)
target_link_libraries(second_process PRIVATE ll_platform)

ledgerleaf_test(two_process_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/second_process.h
    ${CMAKE_CURRENT_LIST_DIR}/two_process_test.cpp
  LIBS ll_platform ll_store Qt6::Core)
target_compile_definitions(two_process_tests PRIVATE
  SECOND_PROCESS_PROGRAM="$<TARGET_FILE:second_process>")
target_include_directories(two_process_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
add_dependencies(two_process_tests second_process)

# The spreadsheet of the exports: cell addresses, the texts and widths of an .xlsx workbook,
# the workbook file itself (read back through zlib), and the calls made on a spreadsheet program
# through automation.
find_package(ZLIB REQUIRED)
ledgerleaf_test(spreadsheet_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/spreadsheet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/automation_spreadsheet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zip_entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zip_entry.h
  LIBS ll_spreadsheet ZLIB::ZLIB)

# Windows: the calls made through COM automation, against an in-process fake IDispatch; and a
# measuring program (not a test) for an export of ten years of days through that fake.
if(WIN32)
  add_library(ll_fake_dispatch STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fake_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_dispatch.h)
  target_include_directories(ll_fake_dispatch PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(ll_fake_dispatch PUBLIC oleaut32 ole32 uuid)
  target_sources(spreadsheet_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/com_automation_test.cpp)
  target_link_libraries(spreadsheet_tests PRIVATE ll_fake_dispatch)

  add_executable(automation_export_measure ${CMAKE_CURRENT_LIST_DIR}/automation_export_measure.cpp)
  target_link_libraries(automation_export_measure PRIVATE ll_spreadsheet ll_fake_dispatch)
endif()

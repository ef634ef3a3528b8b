# The month calendar control with lunar dates (the table itself is tested in tests/calendar).
if(TARGET ll_lunar_widget)
  ledgerleaf_test(lunar_calendar_test QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lunar_calendar_test.cpp
    LIBS ll_lunar_widget Qt6::Test)
endif()

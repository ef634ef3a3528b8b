# Runs the layer check over a small tree with known faults and compares its findings with the
# expected ones, line by line: each fault is reported with its file and line, and nothing else is.
#
# cmake -DCHECK=<check_layers.cmake> -DFIXTURE=<fixture folder> -DQT_WIDGETS_DIR=<...> -P check_fixture.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -DQT_WIDGETS_DIR=${QT_WIDGETS_DIR}
          "-DLINK_PROBLEMS=ll_search links Qt Widgets: ll_search -> Qt6::Widgets" -P ${CHECK}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${output}")
endif()

set(expected
  "calendar/wrong_way.h:2: #include <QString>: calendar/ is plain C++"
  "calendar/wrong_way.h:3: #include \"platform/clock.h\": calendar/ may not include platform/"
  "desk/every_layer_below.cpp:2: #include \"app/app_services.h\": desk/ may not include app/"
  "platform/widgets/wrong_way.cpp:3: #include \"store/memo_database.h\": platform/ may not include store/"
  "resources/wrong_way.cpp:1: #include \"desk/desk_window.h\": resources/ may not include desk/"
  "search/wrong_way.cpp:1: #include <QDialog> is Qt Widgets: search/ uses no widgets"
  "search/wrong_way.cpp:2: #include \"resources/resource_paths.h\": search/ may not include resources/"
  "store/wrong_way.cpp:5: #include \"desk/desk_window.h\": store/ may not include desk/"
  "store/wrong_way.cpp:6: #include <QWidget> is Qt Widgets: store/ uses no widgets"
  "store/wrong_way.cpp:7: #include \"../desk/desk_window.h\" climbs out of its folder"
  "store/wrong_way.cpp:10: #include \"platform/widgets/picture_box.h\" is a Qt control: store/ uses no widgets"
  "ll_search links Qt Widgets: ll_search -> Qt6::Widgets"
  "12 problem(s) with the layers")

set(failures "")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failures "missing: ${line}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}the check said:\n${output}")
endif()

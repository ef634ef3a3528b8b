# Checks the direction of every #include between the program's own folders:
#   app -> desk -> search -> store -> platform -> calendar -> core
# A folder may include its own headers and those of the folders to its right; resources/ may be
# used by desk/ and app/. The folders at the bottom stay free of widgets: store/, search/,
# calendar/ and core/ include no Qt Widgets header (nor platform/widgets/), and calendar/ and core/
# include no Qt at all.
# tests/, bench/ and tools/ are not checked: they may use every layer.
#
# cmake -DSOURCE_DIR=<project root> -DQT_WIDGETS_DIR=<QtWidgets include folder>
#       [-DLINK_PROBLEMS=<findings of the configure step, separated by '|'>] -P check_layers.cmake
# prints every offending file and line (and every finding passed in) and fails if there is one.
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# Layers from the bottom up; a layer may include itself and every layer before it.
set(layers core calendar platform store search desk app)
set(allowed_resources resources core)
set(users_of_resources desk app)
set(no_widgets core calendar store search)
set(no_qt core calendar)

# The headers Qt Widgets installs (QWidget, QDialog, ...), told apart from those of Qt Core and
# Qt Gui by the folder they sit in.
set(widget_headers "")
if(QT_WIDGETS_DIR)
  if(NOT IS_DIRECTORY "${QT_WIDGETS_DIR}")
    message(FATAL_ERROR "QT_WIDGETS_DIR is not a folder: '${QT_WIDGETS_DIR}'")
  endif()
  file(GLOB widget_headers RELATIVE "${QT_WIDGETS_DIR}" "${QT_WIDGETS_DIR}/*")
  list(LENGTH widget_headers count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no headers in QT_WIDGETS_DIR '${QT_WIDGETS_DIR}'")
  endif()
endif()

set(folders ${layers} resources)
set(problems 0)
set(files_checked 0)
foreach(folder ${folders})
  if(folder STREQUAL "resources")
    set(allowed ${allowed_resources})
  else()
    list(FIND layers ${folder} rank)
    list(SUBLIST layers 0 ${rank} allowed)
    list(APPEND allowed ${folder})
    if(folder IN_LIST users_of_resources)
      list(APPEND allowed resources)
    endif()
  endif()

  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.c" "${SOURCE_DIR}/${folder}/*.inc" "${SOURCE_DIR}/${folder}/*.mm")
  foreach(source ${sources})
    math(EXPR files_checked "${files_checked} + 1")
    # One list element per line, empty lines kept so the numbers are right. A list treats ';'
    # and square brackets specially; no include line needs them, so they are replaced first.
    file(READ "${SOURCE_DIR}/${source}" text)
    string(REGEX REPLACE "[][;]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(included "${CMAKE_MATCH_2}")
      set(where "${source}:${number}")

      if(included MATCHES "(^|/)\\.\\.(/|$)")
        message("${where}: #include \"${included}\" climbs out of its folder; "
                "name the header from the project root instead")
        math(EXPR problems "${problems} + 1")
        continue()
      endif()

      string(REGEX MATCH "^[^/]+" top "${included}")
      if(included MATCHES "/" AND top IN_LIST folders)
        if(folder IN_LIST no_widgets AND included MATCHES "^platform/widgets/")
          message("${where}: #include \"${included}\" is a Qt control: ${folder}/ uses no widgets")
          math(EXPR problems "${problems} + 1")
        elseif(NOT top IN_LIST allowed)
          string(REPLACE ";" ", " allowed_text "${allowed}")
          message("${where}: #include \"${included}\": ${folder}/ may not include ${top}/ "
                  "(it may include ${allowed_text}; direction app -> desk -> search -> store "
                  "-> platform -> calendar -> core)")
          math(EXPR problems "${problems} + 1")
        endif()
        continue()
      endif()

      if(quote STREQUAL "<")
        if(folder IN_LIST no_qt AND included MATCHES "^Q")
          message("${where}: #include <${included}>: ${folder}/ is plain C++ and uses no Qt")
          math(EXPR problems "${problems} + 1")
        elseif(folder IN_LIST no_widgets AND
               (included MATCHES "^QtWidgets(/|$)" OR included IN_LIST widget_headers))
          message("${where}: #include <${included}> is Qt Widgets: ${folder}/ uses no widgets")
          math(EXPR problems "${problems} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

# What the configure step found in the libraries' links (it alone knows the targets).
if(LINK_PROBLEMS)
  string(REPLACE "|" ";" link_problems "${LINK_PROBLEMS}")
  foreach(problem ${link_problems})
    message("${problem}")
    math(EXPR problems "${problems} + 1")
  endforeach()
endif()

if(files_checked EQUAL 0)
  message(FATAL_ERROR "no source files found under '${SOURCE_DIR}'")
endif()
if(problems GREATER 0)
  message(FATAL_ERROR "${problems} problem(s) with the layers (${files_checked} files read)")
endif()
message("layers kept in ${files_checked} files")

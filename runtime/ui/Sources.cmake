# Windows, dialogs from templates, controls, custom controls, operators and message boxes.
target_sources(tolvarin_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedOperator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Spinner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalOperator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowApi.cpp)
# The terminal operator draws with ncurses (wide characters); its headers stay in its own sources.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOLVARIN_NCURSESW REQUIRED ncursesw)
target_link_libraries(tolvarin_runtime PRIVATE ${TOLVARIN_NCURSESW_LINK_LIBRARIES})

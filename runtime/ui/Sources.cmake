# Windows, dialogs from templates, controls, custom controls, operators and message boxes.
target_sources(hostcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedOperator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Spinner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowApi.cpp)

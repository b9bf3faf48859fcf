# Windows, dialogs from templates, controls, custom controls, operators and message boxes.
target_sources(hostcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DialogTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf16.cpp)

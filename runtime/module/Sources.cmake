# The module loader and resource lookup of the host's core library.
target_sources(tolvarin_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ElfFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MappedSection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModulePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResourceFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionInfo.cpp)

# Every folder of the build, in dependency order. A folder that is missing its CMakeLists.txt is
# an error rather than a silent gap: a test suite must not disappear from the build unnoticed.
set(TOLVARIN_FOLDERS
  host/geometry host/sdk base script geometry
  runtime resources plugin
  scene formats plot cli
  examples)
if(TOLVARIN_BUILD_TESTS OR TOLVARIN_BUILD_FUZZ)
  list(APPEND TOLVARIN_FOLDERS tests)
endif()
if(TOLVARIN_BUILD_BENCH)
  list(APPEND TOLVARIN_FOLDERS bench)
endif()
foreach(folder IN LISTS TOLVARIN_FOLDERS)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    message(FATAL_ERROR "${folder}/CMakeLists.txt is missing")
  endif()
  add_subdirectory(${folder})
endforeach()

# Folders that an option leaves out are not searched for unlisted sources.
include(${PROJECT_SOURCE_DIR}/cmake/UnlistedSources.cmake)
set(left_out_folders tests/data)
if(NOT TOLVARIN_BUILD_FUZZ)
  list(APPEND left_out_folders tests/fuzz)
endif()
if(NOT TOLVARIN_BUILD_TESTS)
  list(APPEND left_out_folders tests)
endif()
tolvarin_check_unlisted_sources(OPTIONAL_FOLDERS ${left_out_folders})

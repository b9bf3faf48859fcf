# The folders in dependency order; a folder is added once it has a CMakeLists.txt,
# so that pieces can land one at a time.
set(TOLVARIN_FOLDERS
  host/geometry host/sdk script geometry
  runtime resources plugin gltf cli plot
  tests bench examples)
foreach(folder IN LISTS TOLVARIN_FOLDERS)
  if(folder STREQUAL "tests" AND NOT TOLVARIN_BUILD_TESTS)
    continue()
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${folder})
  endif()
endforeach()

# The fuzz targets build on their own (clang, sanitizers) without the unit tests.
if(TOLVARIN_BUILD_FUZZ AND NOT TOLVARIN_BUILD_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests/fuzz/CMakeLists.txt)
  enable_testing()  # their corpus and regression replays are ctest tests
  add_subdirectory(tests/fuzz)
endif()

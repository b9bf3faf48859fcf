# The folders in dependency order; a folder is added once it has a CMakeLists.txt,
# so that pieces can land one at a time.
set(TOLVARIN_FOLDERS
  host/geometry host/sdk script geometry
  runtime resources plugin gltf cli
  tests bench examples)
foreach(folder IN LISTS TOLVARIN_FOLDERS)
  if(folder STREQUAL "tests" AND NOT TOLVARIN_BUILD_TESTS)
    continue()
  endif()
  if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${folder})
  endif()
endforeach()

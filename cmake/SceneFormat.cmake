# tolvarin_add_format(<name> <source>... [PACKAGES <package>...] [LIBRARIES <target>...])
#
# One scene file format in formats/<name>/: the static library tolvarin_<name> (tolvarin::<name>)
# of the sources, on the opened source file, the scene layer and the runtime as every format is, with the packages it
# reads its files with (found here) linked privately. The table in formats/SceneFormats.cpp lists
# the format's SceneFormat; the format library links every format added here.
function(tolvarin_add_format name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PACKAGES;LIBRARIES")
  foreach(package IN LISTS arg_PACKAGES)
    find_package(${package} REQUIRED)
  endforeach()
  add_library(tolvarin_${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  add_library(tolvarin::${name} ALIAS tolvarin_${name})
  target_link_libraries(tolvarin_${name} PUBLIC tolvarin::source tolvarin::scene tolvarin::runtime tolvarin::host_geometry
    PRIVATE ${arg_LIBRARIES} tolvarin::warnings)
  set_property(GLOBAL APPEND PROPERTY TOLVARIN_FORMAT_LIBRARIES tolvarin::${name})
endfunction()

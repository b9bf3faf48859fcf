# The layers of the source tree and what each may include: itself and the layers below it. This is
# the one statement of the rule. The build gives every target of a layer an include root that holds
# only those folders (a tree of links under <build>/layers/<layer>/), so that an include of a layer
# above fails to compile; tests/layers checks every include against the same table, reads it from
# <build>/layers/table.txt, and fails for a top-level folder the table does not know.
#
# Each entry: "<folder>:<folder or top folder it may include>,...".
set(TOLVARIN_LAYERS
  "host/geometry:host/geometry"
  "host/sdk:host"
  "host/win32:host/win32"
  "base:base,host/geometry"
  "script:script,base"
  "geometry:geometry,base,host/geometry"
  "resources:resources"
  "plugin:plugin,host,base,script,geometry,resources"
  "runtime:runtime,base,host"
  "scene:scene,runtime,base,host"
  "formats:formats,scene,runtime,base,host"
  "plot:plot,scene,script,geometry,runtime,base,host"
  "cli:cli,plot,formats,scene,script,geometry,runtime,base,resources,host")
# Top-level folders that are no layer: their targets see the whole tree.
set(TOLVARIN_UNLAYERED_FOLDERS tests bench examples cmake scripts)

set(TOLVARIN_LAYER_VIEWS ${PROJECT_BINARY_DIR}/layers)

# The include root of a layer: <build>/layers/<folder with / as _>, holding links named like the
# source folders the layer may include.
function(tolvarin_layer_view layer allowed out)
  string(REPLACE "/" "_" name ${layer})
  set(view ${TOLVARIN_LAYER_VIEWS}/${name})
  string(REPLACE "," ";" allowed "${allowed}")
  foreach(folder IN LISTS allowed)
    set(link ${view}/${folder})
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    # Only ever the link itself is removed, never what it points to.
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

function(_tolvarin_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _tolvarin_targets_below(${child} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every compiled target of the build its include root: its layer's view, or the whole tree
# for a target of an unlayered folder. A target in a folder that is neither is a configure error.
function(tolvarin_apply_layer_includes)
  set(table "")
  foreach(entry IN LISTS TOLVARIN_LAYERS)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 layer)
    list(GET parts 1 allowed)
    tolvarin_layer_view(${layer} ${allowed} view)
    set(view_of_${layer} ${view})
    string(APPEND table "${layer}: ${allowed}\n")
  endforeach()
  string(REPLACE ";" "," unlayered "${TOLVARIN_UNLAYERED_FOLDERS}")
  string(APPEND table "unlayered: ${unlayered}\n")
  file(CONFIGURE OUTPUT ${TOLVARIN_LAYER_VIEWS}/table.txt CONTENT "${table}")

  _tolvarin_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE folder)
    string(REGEX REPLACE "/.*" "" top "${folder}")
    if(top IN_LIST TOLVARIN_UNLAYERED_FOLDERS)
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
      continue()
    endif()
    # The longest layer folder that holds the target's folder.
    set(layer "")
    foreach(entry IN LISTS TOLVARIN_LAYERS)
      string(REGEX REPLACE ":.*" "" candidate ${entry})
      string(LENGTH "${candidate}" length)
      string(LENGTH "${layer}" best)
      if((folder STREQUAL candidate OR folder MATCHES "^${candidate}/") AND length GREATER best)
        set(layer ${candidate})
      endif()
    endforeach()
    if(layer STREQUAL "")
      message(FATAL_ERROR "target ${target} in '${folder}' belongs to no layer: add the folder to cmake/Layers.cmake")
    endif()
    target_include_directories(${target} PRIVATE ${view_of_${layer}})
  endforeach()
endfunction()

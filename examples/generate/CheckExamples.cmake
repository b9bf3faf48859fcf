# Runs the generator into OUT and fails unless every file equals its committed copy in EXAMPLES.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate_examples failed (${status})")
endif()
foreach(name terrain.gltf flight.scr)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${EXAMPLES}/${name} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "examples/${name} differs from what examples/generate writes; "
                        "rebuild the target update_examples and commit the result")
  endif()
endforeach()

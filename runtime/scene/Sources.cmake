# The scene engine: nodes, objects, controllers, time, and the host interfaces over a scene.
target_sources(tolvarin_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControllerBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnumAnimTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportContextImpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportContextImpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LargeTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NodeSampling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NodePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlainObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PoolWork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SampledControllers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TcbControllers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TcbSpline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UniqueName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkerPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldCache.cpp)
# Long key tables build their caches on the worker threads (WorkerPool.h).
find_package(Threads REQUIRED)
target_link_libraries(tolvarin_runtime PRIVATE Threads::Threads)

# The native host: nurvela_core (command surface, no widgets), the nurvela
# program (window, tray, page, schemes), nurvela-cmd and the host tests.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Concurrent Widgets WebEngineWidgets WebChannel)
find_package(nlohmann_json 3.10 REQUIRED)
set(CMAKE_AUTOMOC ON)

set(NURVELA_HOST_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(nurvela_core STATIC
  ${NURVELA_HOST_DIR}/config.cpp
  ${NURVELA_HOST_DIR}/argumentDecoding.cpp
  ${NURVELA_HOST_DIR}/dispatch.cpp
  ${NURVELA_HOST_DIR}/localFileScope.cpp
  ${NURVELA_HOST_DIR}/contentPolicy.cpp
  ${NURVELA_HOST_DIR}/windowStateFile.cpp
  ${NURVELA_HOST_DIR}/cursorPosition.cpp)
target_include_directories(nurvela_core PUBLIC ${NURVELA_HOST_DIR})
target_link_libraries(nurvela_core PUBLIC Qt6::Core Qt6::Gui Qt6::Concurrent nlohmann_json::nlohmann_json)
if(TARGET nurvela_services)
  target_link_libraries(nurvela_core PUBLIC nurvela_services)
else()
  # The file and network command bodies are not in this tree yet.
  target_sources(nurvela_core PRIVATE ${NURVELA_HOST_DIR}/servicesPending.cpp)
endif()

# The front end's build output, compiled in as compressed resources. The step
# runs on every build and rewrites its output only when dist/ changed.
set(NURVELA_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
if(NOT EXISTS ${NURVELA_DIST_DIR}/index.html)
  # Told now; the embedding step stops the build if the page is still missing then.
  message(WARNING "nurvela: ${NURVELA_DIST_DIR}/index.html is missing; run `npm run build` "
                  "before building the nurvela program (nurvela-cmd and the host tests build without it).")
endif()
set(NURVELA_DIST_OUT ${CMAKE_BINARY_DIR}/dist-embed)
file(MAKE_DIRECTORY ${NURVELA_DIST_OUT})
add_custom_target(nurvela_dist_embed ALL
  COMMAND ${CMAKE_COMMAND} -DDIST_DIR=${NURVELA_DIST_DIR} -DOUT_DIR=${NURVELA_DIST_OUT}
          -DRCC=$<TARGET_FILE:Qt6::rcc> -P ${NURVELA_HOST_DIR}/embedDist.cmake
  BYPRODUCTS ${NURVELA_DIST_OUT}/qrc_dist.cpp
  COMMENT "Embedding dist/"
  VERBATIM)
set_source_files_properties(${NURVELA_DIST_OUT}/qrc_dist.cpp PROPERTIES GENERATED TRUE SKIP_AUTOMOC TRUE)

add_executable(nurvela WIN32
  ${NURVELA_HOST_DIR}/main.cpp
  ${NURVELA_HOST_DIR}/mainWindow.cpp
  ${NURVELA_HOST_DIR}/shellWindow.cpp
  ${NURVELA_HOST_DIR}/bridge.cpp
  ${NURVELA_HOST_DIR}/schemes.cpp
  ${NURVELA_HOST_DIR}/tray.cpp
  ${NURVELA_HOST_DIR}/resizeEdges.cpp
  ${NURVELA_HOST_DIR}/windowStateKeeper.cpp
  ${NURVELA_DIST_OUT}/qrc_dist.cpp)
add_dependencies(nurvela nurvela_dist_embed)
target_link_libraries(nurvela PRIVATE nurvela_core Qt6::Widgets Qt6::WebEngineWidgets Qt6::WebChannel)
qt_add_resources(nurvela nurvela_icons
  PREFIX /icons
  BASE ${CMAKE_SOURCE_DIR}/data/icons
  FILES ${CMAKE_SOURCE_DIR}/data/icons/32x32.png
        ${CMAKE_SOURCE_DIR}/data/icons/128x128.png
        ${CMAKE_SOURCE_DIR}/data/icons/128x128@2x.png)
if(WIN32)
  target_sources(nurvela PRIVATE ${NURVELA_HOST_DIR}/nurvela.rc)
endif()

add_executable(nurvela-cmd ${NURVELA_HOST_DIR}/tools/nurvelaCmd.cpp)
target_link_libraries(nurvela-cmd PRIVATE nurvela_core)

find_package(GTest QUIET)
if(GTest_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/tests/host/hostTests.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/host/hostTests.cmake)
endif()

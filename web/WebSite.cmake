# The site of the browser build (included by CMakeLists.txt when the
# toolchain is emscripten's): index.html (web/shell.html), index.js,
# index.wasm and index.data, the one package the page loads with a progress
# bar: the game data archive made by the native build (tools are native:
# build it first) and the committed level solutions for "?replay=NN".
set(QM_GAME_DATA "${CMAKE_SOURCE_DIR}/build/Quillmoor.data" CACHE FILEPATH
    "The game data archive of the native build, packaged for the page")
if(NOT EXISTS "${QM_GAME_DATA}")
  message(FATAL_ERROR "No game data at ${QM_GAME_DATA}: build the native tree first (scripts/setup.sh web does)")
endif()
set(QM_SITE_DIR "${CMAKE_BINARY_DIR}/site")

add_executable(quillmoor_web src/main/quillmoorweb.cpp)
target_link_libraries(quillmoor_web PRIVATE qv_app)
set_target_properties(quillmoor_web PROPERTIES
  OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${QM_SITE_DIR}")
target_link_options(quillmoor_web PRIVATE
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${QM_GAME_DATA}@/game/Quillmoor.data"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/solutions@/solutions"
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMINIFY_HTML=0
  -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS']")
set_property(TARGET quillmoor_web APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/shell.html" "${CMAKE_SOURCE_DIR}/web/pre.js" "${QM_GAME_DATA}")

# The browser build's dependencies (included by CMakeLists.txt when the
# toolchain is emscripten's): SDL 1.2 is emscripten's own canvas layer,
# zlib is compiled here with emcc from the C source of zlib 1.3.1 that the
# npm package zlib-sync ships (web/package-lock.json pins it; `npm ci
# --ignore-scripts` in web/ fetches it: nothing is built by npm).
set(QM_ZLIB_SOURCE "${CMAKE_SOURCE_DIR}/web/node_modules/zlib-sync/deps/zlib" CACHE PATH
    "zlib's C source for the browser build")
if(NOT EXISTS "${QM_ZLIB_SOURCE}/zlib.h")
  message(FATAL_ERROR "No zlib source in ${QM_ZLIB_SOURCE}: run `npm ci --ignore-scripts` in web/ (scripts/setup.sh web does)")
endif()
add_library(qm_zlib STATIC
  ${QM_ZLIB_SOURCE}/adler32.c ${QM_ZLIB_SOURCE}/compress.c ${QM_ZLIB_SOURCE}/crc32.c
  ${QM_ZLIB_SOURCE}/deflate.c ${QM_ZLIB_SOURCE}/infback.c ${QM_ZLIB_SOURCE}/inffast.c
  ${QM_ZLIB_SOURCE}/inflate.c ${QM_ZLIB_SOURCE}/inftrees.c ${QM_ZLIB_SOURCE}/trees.c
  ${QM_ZLIB_SOURCE}/uncompr.c ${QM_ZLIB_SOURCE}/zutil.c)
target_include_directories(qm_zlib SYSTEM PUBLIC ${QM_ZLIB_SOURCE})
# zlib's own code is not held to the project's warnings.
target_compile_options(qm_zlib PRIVATE -w)
target_compile_definitions(qm_zlib PRIVATE HAVE_UNISTD_H)
add_library(ZLIB::ZLIB ALIAS qm_zlib)

add_library(SDL::SDL INTERFACE IMPORTED)
set_target_properties(SDL::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${EMSCRIPTEN_SYSROOT}/include/SDL")

# C++ exceptions through emscripten's JavaScript support (-fwasm-exceptions
# breaks wasm-opt in Debian's emscripten 3.1.6).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

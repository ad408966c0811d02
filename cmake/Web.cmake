# The browser build (configured with emcmake): the same engine and app on the web platform, and the
# static site around it in ${CMAKE_BINARY_DIR}/site: the page, script, wasm, the packaged asset tree,
# the local pages as plain files for the web view, a manifest and icons.
#
# The asset tree is the desktop build's (SKELMIR_DESKTOP_DATA): it is made there with the host's
# tools, and only packaged here.

set(SKELMIR_DESKTOP_DATA "" CACHE PATH "The desktop build's asset tree (its data/ folder)")
if(NOT EXISTS "${SKELMIR_DESKTOP_DATA}/images")
  message(FATAL_ERROR "web: SKELMIR_DESKTOP_DATA must name a built asset tree (got '${SKELMIR_DESKTOP_DATA}')")
endif()
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PYTHON3 python3 REQUIRED)

set(SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_SRC ${CMAKE_SOURCE_DIR}/src/platform/web/site)
file(MAKE_DIRECTORY ${SITE}/icons)

# Header-only libraries of the host, reached through a folder of their own: adding /usr/include
# itself would put the host's C library in front of emscripten's.
set(HOSTINC ${CMAKE_BINARY_DIR}/hostinc)
file(MAKE_DIRECTORY ${HOSTINC})
foreach(lib nlohmann stb)
  if(NOT EXISTS ${HOSTINC}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${HOSTINC}/${lib} SYMBOLIC)
  endif()
endforeach()

set(WEB_FLAGS -fexceptions)
set(SKELMIR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

add_library(skelmir_stb STATIC src/engine/render/StbImpl.cpp)
target_include_directories(skelmir_stb PUBLIC ${HOSTINC}/stb ${HOSTINC})
target_compile_options(skelmir_stb PRIVATE -w ${WEB_FLAGS})

# The engine and the app as on the desktop; the web view's page comes from the browser instead of
# the HTML layout library (src/platform/web/WebViewDom.cpp).
file(GLOB_RECURSE ENGINE_SRC CONFIGURE_DEPENDS src/engine/*.cpp)
list(REMOVE_ITEM ENGINE_SRC ${CMAKE_SOURCE_DIR}/src/engine/render/StbImpl.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/widgets/WebView.cpp)
file(GLOB_RECURSE APP_SRC CONFIGURE_DEPENDS src/app/*.cpp)
file(GLOB WEB_PLATFORM_SRC CONFIGURE_DEPENDS src/platform/web/*.cpp)

# The page's query answers as the automation driver does (src/main/web.cpp), with the driver's dump.
add_executable(skelmir ${ENGINE_SRC} ${APP_SRC} ${WEB_PLATFORM_SRC} tools/driver/Dump.cpp src/main/web.cpp)
target_include_directories(skelmir PRIVATE src src/app tools ${HOSTINC})
target_link_libraries(skelmir PRIVATE skelmir_stb)
target_compile_options(skelmir PRIVATE ${SKELMIR_WARNINGS} ${WEB_FLAGS})
set_target_properties(skelmir PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE} SUFFIX ".js")
target_link_options(skelmir PRIVATE ${WEB_FLAGS}
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_skelmir_query,_skelmir_back"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString"
  -sINVOKE_RUN=1 -sEXIT_RUNTIME=0)
# The asset packages below are loaded beside the program, which then needs the file system linked in
# (scripts/file-packager.py counts on it and leaves out the packager's reminder of it).
get_target_property(SKELMIR_WEB_LINK skelmir LINK_OPTIONS)
if(NOT "${SKELMIR_WEB_LINK}" MATCHES "-sFORCE_FILESYSTEM=1")
  message(FATAL_ERROR "web: the program must be linked with -sFORCE_FILESYSTEM=1 to load its asset packages")
endif()

# The asset tree with the fonts the engine looks for beside it, packaged for the page's file system
# in two parts: what every page loads, and the @4x pictures, which only a screen dense enough for
# them fetches (page.js decides). The local pages go beside them as plain files for the web view.
find_program(OPTIPNG optipng REQUIRED)
set(PACKAGE ${CMAKE_BINARY_DIR}/package)
set(PACKAGE_4X ${CMAKE_BINARY_DIR}/package-4x)
# (the monospaced face is only a stand-in for a missing LCD face, which is packaged).
set(FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
          /usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf)
file(GLOB_RECURSE DESKTOP_DATA_FILES CONFIGURE_DEPENDS ${SKELMIR_DESKTOP_DATA}/*)
set(PACKAGER ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/file-packager.py ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
add_custom_command(OUTPUT ${SITE}/skelmir.data ${SITE}/skelmir-data.js ${SITE}/skelmir-4x.data ${SITE}/skelmir-4x.js
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/web-package.py ${SKELMIR_DESKTOP_DATA} ${PACKAGE} ${PACKAGE_4X}
          ${SITE}/content ${FONTS}
  COMMAND ${PACKAGER} ${SITE}/skelmir.data --preload ${PACKAGE}@/data --js-output=${SITE}/skelmir-data.js
  COMMAND ${PACKAGER} ${SITE}/skelmir-4x.data --preload ${PACKAGE_4X}@/data --js-output=${SITE}/skelmir-4x.js
  DEPENDS ${DESKTOP_DATA_FILES} ${FONTS} ${CMAKE_SOURCE_DIR}/scripts/web-package.py
          ${CMAKE_SOURCE_DIR}/scripts/file-packager.py
  COMMENT "Packaging the asset tree for the page" VERBATIM)

# The page around the canvas, its manifest and the home-screen icons.
set(SHELL_FILES index.html manifest.webmanifest page.css page.js)
set(SHELL_OUT "")
foreach(f ${SHELL_FILES})
  add_custom_command(OUTPUT ${SITE}/${f} COMMAND ${CMAKE_COMMAND} -E copy ${WEB_SRC}/${f} ${SITE}/${f}
    DEPENDS ${WEB_SRC}/${f} VERBATIM)
  list(APPEND SHELL_OUT ${SITE}/${f})
endforeach()
foreach(size 180 192 512)
  add_custom_command(OUTPUT ${SITE}/icons/icon-${size}.png
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${SITE}/icons/icon-${size}.png ${WEB_SRC}/icon.svg
    DEPENDS ${WEB_SRC}/icon.svg VERBATIM)
  list(APPEND SHELL_OUT ${SITE}/icons/icon-${size}.png)
endforeach()
add_custom_target(skelmir_site ALL DEPENDS ${SITE}/skelmir.data ${SITE}/skelmir-4x.data ${SHELL_OUT})
add_dependencies(skelmir skelmir_site)

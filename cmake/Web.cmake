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
file(MAKE_DIRECTORY ${SITE})

# Header-only libraries of the host, reached through a folder of their own: adding /usr/include
# itself would put the host's C library in front of emscripten's.
set(HOSTINC ${CMAKE_BINARY_DIR}/hostinc)
file(MAKE_DIRECTORY ${HOSTINC})
foreach(lib nlohmann stb)
  if(NOT EXISTS ${HOSTINC}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${HOSTINC}/${lib} SYMBOLIC)
  endif()
endforeach()

# Optimised for size: a phone on a slow line waits for every byte before the first frame. The
# browser's own exceptions make a smaller program than emscripten's emulation of them (every browser
# since 2022 has them), and optimising across the whole program at the link smaller still.
set(SKELMIR_WEB_FLAGS "-fwasm-exceptions;-Os;-flto" CACHE STRING "Compile and link flags of the browser build")
set(WEB_FLAGS ${SKELMIR_WEB_FLAGS})
set(SKELMIR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

add_library(skelmir_stb STATIC src/engine/render/StbImpl.cpp)
target_include_directories(skelmir_stb PUBLIC ${HOSTINC}/stb ${HOSTINC})
target_compile_options(skelmir_stb PRIVATE -w ${WEB_FLAGS})

# The engine and the app as on the desktop. The web platform shows a web view's page with the
# browser's own layout (Platform::newWebPage), so the litehtml page, which nothing here asks for
# and whose library has no browser build, is left out.
file(GLOB_RECURSE ENGINE_SRC CONFIGURE_DEPENDS src/engine/*.cpp)
list(REMOVE_ITEM ENGINE_SRC ${CMAKE_SOURCE_DIR}/src/engine/render/StbImpl.cpp
     ${CMAKE_SOURCE_DIR}/src/engine/widgets/HtmlPage.cpp)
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
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_skelmir_query,_skelmir_back,_skelmir_wake,_skelmir_motion_refused,_skelmir_fetched,_skelmir_resources,_skelmir_copied"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS"
  -sINVOKE_RUN=1 -sEXIT_RUNTIME=0)
# The page writes its asset packages into the program's file system (page.js), which then needs the
# file system linked in.
get_target_property(SKELMIR_WEB_LINK skelmir LINK_OPTIONS)
if(NOT "${SKELMIR_WEB_LINK}" MATCHES "-sFORCE_FILESYSTEM=1")
  message(FATAL_ERROR "web: the program must be linked with -sFORCE_FILESYSTEM=1 to load its asset packages")
endif()

# The asset tree with the fonts the engine looks for beside it (cut down to the characters shown),
# packaged for the page's file system in two parts for each density, of which a page loads the one
# its screen draws (page.js decides): what the menu draws, all the first frame waits for, and the
# rest, which comes after the first frame. The local pages go beside them as plain files for the web
# view, and the help slides, which the offline worker fetches after the first frame (or help, when
# it opens first).
find_program(OPTIPNG optipng REQUIRED)
find_program(PNGQUANT pngquant REQUIRED)
find_program(NODE node nodejs REQUIRED)
# Debian's python, whichever python3 comes first on PATH: fonttools is its package.
find_program(SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SYSTEM_PYTHON3)
  set(SYSTEM_PYTHON3 ${PYTHON3})
endif()
set(PACKAGES ${CMAKE_BINARY_DIR}/packages)
# (the monospaced face is only a stand-in for a missing LCD face, which is packaged).
set(FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
          /usr/share/fonts/truetype/dseg/DSEG14Classic-Regular.ttf)
file(GLOB_RECURSE DESKTOP_DATA_FILES CONFIGURE_DEPENDS ${SKELMIR_DESKTOP_DATA}/*)
file(GLOB_RECURSE APP_TEXT_FILES CONFIGURE_DEPENDS src/app/*.cpp src/app/*.h)
set(PACKAGE_OUTPUTS "")
foreach(k 1 2 3 4)
  list(APPEND PACKAGE_OUTPUTS ${SITE}/skelmir-menu-${k}x.data ${SITE}/skelmir-${k}x.data)
endforeach()
add_custom_command(OUTPUT ${PACKAGE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SITE}/content
  # (what earlier builds packaged in other ways)
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SITE}/skelmir.data ${SITE}/skelmir-data.js ${SITE}/skelmir-1x.js
          ${SITE}/skelmir-2x.js ${SITE}/skelmir-3x.js ${SITE}/skelmir-4x.js
  COMMAND ${SYSTEM_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/web-package.py ${SKELMIR_DESKTOP_DATA} ${PACKAGES}
          ${SITE}/content --fonts ${FONTS} --texts ${CMAKE_SOURCE_DIR}/src/app --site ${SITE}
  DEPENDS ${DESKTOP_DATA_FILES} ${FONTS} ${APP_TEXT_FILES} ${CMAKE_SOURCE_DIR}/scripts/web-package.py
  COMMENT "Packaging the asset tree for the page" VERBATIM)

# The page around the canvas, its manifest and the home-screen icons (drawn from the app's mark).
set(SHELL_FILES index.html manifest.webmanifest page.css page.js)
set(SHELL_OUT "")
foreach(f ${SHELL_FILES})
  add_custom_command(OUTPUT ${SITE}/${f} COMMAND ${CMAKE_COMMAND} -E copy ${WEB_SRC}/${f} ${SITE}/${f}
    DEPENDS ${WEB_SRC}/${f} VERBATIM)
  list(APPEND SHELL_OUT ${SITE}/${f})
endforeach()
set(ICONS "")
foreach(size 192 512)
  list(APPEND ICONS ${SITE}/icons/icon-any-${size}.png ${SITE}/icons/icon-maskable-${size}.png)
endforeach()
list(APPEND ICONS ${SITE}/icons/apple-touch-icon.png ${SITE}/icons/icon-32.png)
add_custom_command(OUTPUT ${ICONS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SITE}/icons
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/web-icons.py ${CMAKE_SOURCE_DIR}/assets/svg/zelmarLogo.svg ${SITE}/icons
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web-icons.py ${CMAKE_SOURCE_DIR}/assets/svg/zelmarLogo.svg VERBATIM)
list(APPEND SHELL_OUT ${ICONS})
add_custom_target(skelmir_site ALL DEPENDS ${PACKAGE_OUTPUTS} ${SHELL_OUT})
add_dependencies(skelmir skelmir_site)

# Last, over the finished site: the offline worker with the build's version and file list, the
# compressed copies the server sends, and the sizes a page loads.
add_custom_command(OUTPUT ${SITE}/sw.js ${SITE}/site.json
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/web-sw.py ${WEB_SRC}/sw.js ${SITE}
  DEPENDS skelmir ${PACKAGE_OUTPUTS} ${SHELL_OUT} ${WEB_SRC}/sw.js ${CMAKE_SOURCE_DIR}/scripts/web-sw.py
  COMMENT "Making the site work offline" VERBATIM)
add_custom_target(skelmir_offline ALL DEPENDS ${SITE}/sw.js ${SITE}/site.json)

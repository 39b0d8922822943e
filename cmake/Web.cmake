# The browser build (make web): the same layers compiled by Emscripten into a static site,
# and the headless runner for Node. Included from the top CMakeLists.txt under emcmake.
#
# Libraries: Bullet from Debian's source package (scripts/web-bullet.sh unpacks it into the
# build folder), nlohmann json, CLI11 and stb headers from the system's include folder (only
# those folders, through links, so the host's C library stays out), WebGL 2 through GLES3,
# Emscripten's own OpenAL and html5 events. Nothing is fetched at build time.

set(ALOFT_WEB_FLAGS -fwasm-exceptions)
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math ${ALOFT_WEB_FLAGS})
add_link_options(${ALOFT_WEB_FLAGS})
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

# The header-only libraries, each folder linked alone into the build.
set(ALOFT_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${ALOFT_WEB_INCLUDE})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run ./scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${ALOFT_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-bullet.sh ${CMAKE_BINARY_DIR}
  OUTPUT_VARIABLE BULLET_SRC OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE bullet_rc)
if(NOT bullet_rc EQUAL 0)
  message(FATAL_ERROR "no Bullet sources for the web build (scripts/web-bullet.sh)")
endif()
add_library(aloft_bullet STATIC ${BULLET_SRC}/btLinearMathAll.cpp
  ${BULLET_SRC}/btBulletCollisionAll.cpp ${BULLET_SRC}/btBulletDynamicsAll.cpp)
target_include_directories(aloft_bullet SYSTEM PUBLIC ${BULLET_SRC})
target_compile_options(aloft_bullet PRIVATE -w)

# Debian's stb headers come with a compiled library on the desktop; here, their implementations.
set(stb_impl ${CMAKE_BINARY_DIR}/StbImplementations.c)
file(WRITE ${stb_impl} "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n"
  "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_truetype.h>\n"
  "#define STB_PERLIN_IMPLEMENTATION\n#include <stb/stb_perlin.h>\n")
enable_language(C)
add_library(aloft_stb STATIC ${stb_impl})
target_include_directories(aloft_stb SYSTEM PUBLIC ${ALOFT_WEB_INCLUDE} ${ALOFT_WEB_INCLUDE}/stb)
target_compile_options(aloft_stb PRIVATE -w)

add_library(aloft_json INTERFACE)
target_include_directories(aloft_json SYSTEM INTERFACE ${ALOFT_WEB_INCLUDE})

function(aloft_layer name)
  cmake_parse_arguments(L "" "" "DIRS" ${ARGN})
  set(globs)
  foreach(d ${L_DIRS})
    list(APPEND globs ${CMAKE_SOURCE_DIR}/src/${d}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

# The same layers as the desktop build (docs/architecture.md), platform/web in place of
# platform/sdl.
aloft_layer(aloft_core DIRS platform/core platform/scene platform/settings platform/devices)
target_link_libraries(aloft_core PUBLIC aloft_json)
aloft_layer(aloft_components DIRS platform/ui platform/render platform/terrain platform/debug)
target_link_libraries(aloft_components PUBLIC aloft_core PRIVATE aloft_stb)
aloft_layer(aloft_physics DIRS platform/physics)
target_link_libraries(aloft_physics PUBLIC aloft_components PRIVATE aloft_bullet)
aloft_layer(aloft_audio DIRS platform/audio platform/audio/openal)
target_link_libraries(aloft_audio PUBLIC aloft_core)
aloft_layer(aloft_render DIRS platform/render/gl)
target_link_libraries(aloft_render PUBLIC aloft_components PRIVATE aloft_stb)
aloft_layer(aloft_loop DIRS platform/loop)
target_link_libraries(aloft_loop PUBLIC aloft_physics aloft_audio)
aloft_layer(aloft_web DIRS platform/web)
target_link_libraries(aloft_web PUBLIC aloft_loop aloft_render)
aloft_layer(aloft_game DIRS flight input systems atmosphere views instruments ai game)
target_link_libraries(aloft_game PUBLIC aloft_physics aloft_audio)

set(ALOFT_SIM_LAYERS aloft_core aloft_components aloft_physics aloft_audio aloft_loop aloft_game)
set(ALOFT_SIM_LIBS aloft_bullet aloft_stb)

# Node: the headless runner with the native program's flags, files read where they lie.
add_executable(aloft-headless src/app/main.cpp src/app/HeadlessOnly.cpp)
target_link_libraries(aloft-headless PRIVATE ${ALOFT_SIM_LAYERS} ${ALOFT_SIM_LIBS} aloft_json)
target_link_options(aloft-headless PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
  -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1 -lopenal)
set_target_properties(aloft-headless PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The browser: the scenes and the HUD's font packed into aloft.data, the page from web/.
set(ALOFT_SITE ${CMAKE_BINARY_DIR}/site)
set(ALOFT_FONT_DIR /usr/share/fonts/truetype/dejavu)
add_executable(aloft src/app/WebMain.cpp)
target_link_libraries(aloft PRIVATE ${ALOFT_SIM_LAYERS} aloft_render aloft_web ${ALOFT_SIM_LIBS})
target_link_options(aloft PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,cwrap] -sEXPORTED_FUNCTIONS=[_main,_aloft_web_command]
  -sINVOKE_RUN=0 -sMODULARIZE=0 -lopenal -lidbfs.js -lhtml5
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${ALOFT_FONT_DIR}/DejaVuSans.ttf@${ALOFT_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${ALOFT_FONT_DIR}/DejaVuSans-Bold.ttf@${ALOFT_FONT_DIR}/DejaVuSans-Bold.ttf")
set_target_properties(aloft PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ALOFT_SITE})
file(GLOB_RECURSE ALOFT_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
file(GLOB_RECURSE ALOFT_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET aloft APPEND PROPERTY LINK_DEPENDS ${ALOFT_ASSET_FILES})
add_custom_target(aloft_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/web/site ${ALOFT_SITE}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/web-stamp.py ${ALOFT_SITE}
  DEPENDS aloft ${ALOFT_PAGE_FILES}
  COMMENT "The page, its manifest and service worker into ${ALOFT_SITE}")

# The web build: the app compiled to WebAssembly with Debian's emscripten, into a folder a web
# server serves as it is (index.html, musicbox.js, musicbox.wasm and musicbox.data, the scene
# data packed for emscripten's file system). It builds the host, the game logic, the SDK parts
# that need no SQLite and the web backend; SQLite, FluidSynth, libsndfile, libsamplerate, SDL2,
# threads, the tests and the benchmarks stay native. Included from the top CMakeLists.txt, which
# defines musicbox_layer.

set(MUSICBOX_WEB_OUTPUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder the web build is served from")
# What the native musicbox-webassets tool prepared (tools/build-web puts it in the served folder's
# web/): the page fetches the atlas pictures, the clips and the font from there, and the app
# reads the maps of them (atlas.json, clips.json, fonts.json) packed at /assets/web. Without it
# every picture shows as a named box.
set(MUSICBOX_WEB_ASSETS "" CACHE PATH "The folder of the prepared web assets")

# Header-only libraries come from Debian's /usr/include, which cannot go on the include path
# whole: its glibc headers would take the place of emscripten's libc. A folder of links to just
# those libraries stands in.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(library nlohmann CLI)
  if(NOT IS_DIRECTORY /usr/include/${library})
    message(FATAL_ERROR "the web build needs /usr/include/${library} (nlohmann-json3-dev, libcli11-dev)")
  endif()
  file(CREATE_LINK /usr/include/${library} ${web_headers}/${library} SYMBOLIC)
endforeach()
add_library(web_header_libraries INTERFACE)
target_include_directories(web_header_libraries SYSTEM INTERFACE ${web_headers})

# C++ exceptions are caught inside a folder (a parser unwinding to its entry point); emscripten
# leaves catching out unless asked.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# The coroutine names ahead of the system headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)

musicbox_layer(musicbox_host DIRS host/core host/scene host/components host/base host/ports host/save
               PRIVATE_DEPS web_header_libraries)
# The mixer and what it plays from; the clips are made natively, so the score renderer, the
# recordings' decoder, the loudness meter and the file mappings stay out, and with them the
# threads of the clip banks.
musicbox_layer(musicbox_audio DIRS host/audio PUBLIC_DEPS musicbox_host
               EXCLUDE host/audio/ScoreRenderer.cpp host/audio/RecordingDecoder.cpp
                       host/audio/LoudnessMeter.cpp host/audio/ClipFileLevelling.cpp
                       host/audio/ClipBank.cpp host/audio/BackgroundClipBank.cpp
                       host/audio/MappedClipFile.cpp host/audio/MappingFaultGuard.cpp
                       host/audio/WholeFileMapping.cpp host/audio/WavFile.cpp
                       host/audio/MixRecorder.cpp)
musicbox_layer(musicbox_sdk DIRS sdk/ads sdk/analytics sdk/device PUBLIC_DEPS musicbox_host
               PRIVATE_DEPS web_header_libraries
               EXCLUDE sdk/analytics/SqliteAnalyticsClient.cpp sdk/analytics/SqliteEventQueue.cpp)
musicbox_layer(musicbox_logic DIRS vocabulary flow menu modes minigames gate corner reporting play
               PUBLIC_DEPS musicbox_host)
musicbox_layer(musicbox_script DIRS script PUBLIC_DEPS musicbox_host
               PRIVATE_DEPS web_header_libraries)
musicbox_layer(musicbox_backend DIRS platform PUBLIC_DEPS musicbox_script musicbox_audio)
musicbox_layer(musicbox_drawing DIRS platform/drawing PUBLIC_DEPS musicbox_host)
musicbox_layer(musicbox_web DIRS platform/web PUBLIC_DEPS musicbox_backend musicbox_drawing)
# The page's sound (audio.js) and the data folder kept in IndexedDB (storage.js, with IDBFS).
target_link_options(musicbox_web INTERFACE
                    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/glue.js"
                    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/audio.js"
                    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/storage.js"
                    -lidbfs.js)
set_property(TARGET musicbox_web APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/web/glue.js ${CMAKE_SOURCE_DIR}/web/audio.js
             ${CMAKE_SOURCE_DIR}/web/storage.js)

file(RELATIVE_PATH musicbox_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/musicbox)
musicbox_layer(musicbox_launch DIRS launch PUBLIC_DEPS musicbox_logic musicbox_sdk musicbox_web
               PRIVATE_DEPS web_header_libraries)
target_compile_definitions(musicbox_launch PRIVATE
  MUSICBOX_BUILD_DIR="/"
  MUSICBOX_SOURCE_DIR="/"
  MUSICBOX_DATA_FROM_BIN="${musicbox_data_from_bin}"
  MUSICBOX_VERSION="${PROJECT_VERSION}")

add_executable(musicbox src/main.cpp)
target_link_libraries(musicbox PRIVATE musicbox_launch)
set_target_properties(musicbox PROPERTIES SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${MUSICBOX_WEB_OUTPUT})
# The scene data and the build configuration are packed into musicbox.data and found at /assets
# and /config in emscripten's file system, as natively in the source tree (--assets, --config).
# The data folder is /data (in memory for now).
target_link_options(musicbox PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/musicbox.json@/config/musicbox.json"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,ccall)
set_property(TARGET musicbox APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
if(MUSICBOX_WEB_ASSETS)
  foreach(map atlas.json clips.json fonts.json)
    if(NOT EXISTS ${MUSICBOX_WEB_ASSETS}/${map})
      message(FATAL_ERROR "${MUSICBOX_WEB_ASSETS}/${map}: missing (tools/prepare-web-assets makes it)")
    endif()
    target_link_options(musicbox PRIVATE
                        "SHELL:--preload-file ${MUSICBOX_WEB_ASSETS}/${map}@/assets/web/${map}")
    set_property(TARGET musicbox APPEND PROPERTY LINK_DEPENDS ${MUSICBOX_WEB_ASSETS}/${map})
  endforeach()
endif()
# A relink follows any change to the packed files.
file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET musicbox APPEND PROPERTY LINK_DEPENDS ${packed}
             ${CMAKE_SOURCE_DIR}/config/musicbox.json)
foreach(page index.html)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${MUSICBOX_WEB_OUTPUT}/${page} COPYONLY)
endforeach()
# The manifest, the icons and the service worker, once the rest of the build is defined.
include(${CMAKE_SOURCE_DIR}/web/Offline.cmake)

# What lets the web build start without a network and be added to a home screen: the web app
# manifest with its icons (rendered from the packaging's SVG icon), the page's script that
# registers the service worker, and the worker itself, stamped with the list and hash of every
# file the build serves once everything else of the build is in the folder. Included at the end
# of web/WebBuild.cmake.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian's librsvg2-bin
set(web_site ${MUSICBOX_WEB_OUTPUT})
set(icon_svg ${CMAKE_SOURCE_DIR}/packaging/com.musicbox.toddlers.svg)
set(offline_outputs "")
foreach(size 192 512)
  set(icon ${web_site}/icons/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_site}/icons
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png --output ${icon} ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the web's ${size}x${size} icon"
    VERBATIM)
  list(APPEND offline_outputs ${icon})
endforeach()
foreach(file manifest.webmanifest offline.js)
  add_custom_command(OUTPUT ${web_site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${web_site}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${file}
    VERBATIM)
  list(APPEND offline_outputs ${web_site}/${file})
endforeach()

# The stamp runs on every build: it reads the whole folder, and writes the worker only when that
# changed.
add_custom_target(musicbox_web_offline ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${web_site} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/web/OfflineStamp.cmake
  DEPENDS ${offline_outputs} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/OfflineStamp.cmake
  COMMENT "Stamping the service worker with the build's files"
  VERBATIM)

# After every other target of the build, whichever adds files to the folder, once they are all
# defined.
function(musicbox_offline_after_the_rest directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT target STREQUAL musicbox_web_offline AND NOT type STREQUAL INTERFACE_LIBRARY)
      add_dependencies(musicbox_web_offline ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    musicbox_offline_after_the_rest(${subdirectory})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL musicbox_offline_after_the_rest
               ${CMAKE_SOURCE_DIR})

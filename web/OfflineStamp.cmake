# Writes the service worker of one web build: the template (web/sw.js) with the list of the
# files the build serves and a hash of all their bytes, so that a build that changes any file is
# a new worker with a cache of its own. Run after everything else of the build has written into
# the folder:
#   cmake -DSITE=DIR -DTEMPLATE=web/sw.js -P web/OfflineStamp.cmake
# Left out: the worker itself, dot files and folders (the CMake build tree), and screenshots/,
# where the browser tests keep theirs.
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "OfflineStamp.cmake: SITE must be the web build's folder and TEMPLATE the worker")
endif()
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(SORT found)
set(files "")
set(digests "")
foreach(name IN LISTS found)
  if(name STREQUAL "sw.js" OR name MATCHES "(^|/)\\." OR name MATCHES "^screenshots/"
     OR IS_DIRECTORY "${SITE}/${name}")
    continue()
  endif()
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND files "'${name}'")
endforeach()
if(NOT files)
  message(FATAL_ERROR "OfflineStamp.cmake: ${SITE} holds nothing to serve")
endif()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 build)
list(JOIN files ",\n  " listed)

file(READ "${TEMPLATE}" worker)
string(REPLACE "@MUSICBOX_BUILD@" "${build}" worker "${worker}")
string(REPLACE "/* @MUSICBOX_FILES@ */" "\n  ${listed},\n" worker "${worker}")
set(out "${SITE}/sw.js")
set(old "")
if(EXISTS "${out}")
  file(READ "${out}" old)
endif()
# Untouched when nothing changed, so that the server's dates stay as they were.
if(NOT old STREQUAL worker)
  file(WRITE "${out}" "${worker}")
endif()

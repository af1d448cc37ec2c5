# SPDX-License-Identifier: GPL-3.0-or-later
# The release: its version and its day, from the newest entry of the
# package's changelog (cmake/install/changelog) and, between releases, from
# the checkout (cmake/KelVersion.cmake says how). The project's version
# (project()) is the disk library's interface version; the release's version
# is that version or a further release of it (4.3, 4.3.2, ...), or a
# snapshot after one (4.3.2+git...).
#
#   KEL_RELEASE_VERSION  the package's version ("4.3.2", "4.3.2+git...")
#   KEL_RELEASE_DAY      that version's day as yyyymmdd ("20261212"), the
#                        build date the about box shows
# The programs read both from the generated header "kel_release.h"
# (target kel_release), never from the compiler's clock, so that a build
# does not depend on when or where it ran. The header is brought up to date
# by every build (target kel_version), as is "kel_version.cmake" beside it,
# from which cpack takes the package's version: a commit or a change made
# since the configuration is in the next build's version.
# The configuration writes the files only for a new build folder: after
# that they are the build's, and say what the programs last built are.
set(KEL_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(_kel_release_header ${CMAKE_BINARY_DIR}/generated/kel_release.h)
set(KEL_VERSION_OUT "")
if(NOT EXISTS ${_kel_release_header} OR NOT EXISTS ${CMAKE_BINARY_DIR}/generated/kel_version.cmake)
  set(KEL_VERSION_OUT ${_kel_release_header})
endif()
include(${CMAKE_SOURCE_DIR}/cmake/KelVersion.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/install/changelog)
if(NOT KEL_RELEASE_VERSION STREQUAL PROJECT_VERSION AND NOT KEL_RELEASE_VERSION MATCHES "^${PROJECT_VERSION}[.+~]")
  message(FATAL_ERROR "cmake/install/changelog: the release ${KEL_RELEASE_VERSION} is not one of ${PROJECT_VERSION}")
endif()
add_custom_target(kel_version
  COMMAND ${CMAKE_COMMAND} -DKEL_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DKEL_VERSION_OUT=${_kel_release_header}
          -P ${CMAKE_SOURCE_DIR}/cmake/KelVersion.cmake
  BYPRODUCTS ${_kel_release_header} ${CMAKE_BINARY_DIR}/generated/kel_version.cmake
  COMMENT "The release's version" VERBATIM)
kel_add_library(kel_release INTERFACE PUBLIC_INCLUDE ${CMAKE_BINARY_DIR}/generated)
add_dependencies(kel_release kel_version)

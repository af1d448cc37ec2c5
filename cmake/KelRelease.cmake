# SPDX-License-Identifier: GPL-3.0-or-later
# The release: its version and its day come from the newest entry of the
# package's changelog (cmake/install/changelog), as Debian takes them. Every
# release that changes files gets an entry of its own with a new version, so
# that two different packages never carry the same version. The project's
# version (project()) is the disk library's interface version; the release's
# version is that version or a further release of it (4.3, 4.3.2, ...).
#
#   KEL_RELEASE_VERSION  the package's version ("4.3.2")
#   KEL_RELEASE_DAY      the day of the entry as yyyymmdd ("20261212"), the
#                        build date the about box shows
# The programs read both from the generated header "kel_release.h"
# (target kel_release), never from the compiler's clock, so that a build
# does not depend on when or where it ran.
set(_kel_changelog ${CMAKE_SOURCE_DIR}/cmake/install/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kel_changelog})
file(STRINGS ${_kel_changelog} _kel_heads REGEX "^kel \\(")
file(STRINGS ${_kel_changelog} _kel_trailers REGEX "^ -- ")
list(GET _kel_heads 0 _kel_head)
list(GET _kel_trailers 0 _kel_trailer)
if(NOT _kel_head MATCHES "^kel \\(([0-9]+(\\.[0-9]+)*)\\) ")
  message(FATAL_ERROR "${_kel_changelog}: the first entry's line \"${_kel_head}\" names no version")
endif()
set(KEL_RELEASE_VERSION ${CMAKE_MATCH_1})
if(NOT KEL_RELEASE_VERSION STREQUAL PROJECT_VERSION AND NOT KEL_RELEASE_VERSION MATCHES "^${PROJECT_VERSION}\\.")
  message(FATAL_ERROR "${_kel_changelog}: the release ${KEL_RELEASE_VERSION} is not one of ${PROJECT_VERSION}")
endif()
# The entry's versions are all different.
set(_kel_seen)
foreach(_kel_line ${_kel_heads})
  string(REGEX REPLACE "^kel \\(([^)]*)\\).*" "\\1" _kel_v "${_kel_line}")
  if(_kel_v IN_LIST _kel_seen)
    message(FATAL_ERROR "${_kel_changelog}: two entries for the release ${_kel_v}")
  endif()
  list(APPEND _kel_seen ${_kel_v})
endforeach()
# " -- Name <mail>  Sat, 12 Dec 2026 05:00:00 +0000"
if(NOT _kel_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${_kel_changelog}: the first entry's date is not readable: \"${_kel_trailer}\"")
endif()
set(_kel_day ${CMAKE_MATCH_1})
set(_kel_year ${CMAKE_MATCH_3})
set(_kel_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _kel_months ${CMAKE_MATCH_2} _kel_month)
if(_kel_month LESS 0)
  message(FATAL_ERROR "${_kel_changelog}: unknown month in \"${_kel_trailer}\"")
endif()
math(EXPR KEL_RELEASE_DAY "${_kel_year} * 10000 + (${_kel_month} + 1) * 100 + ${_kel_day}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/install/kel_release.h.in ${CMAKE_BINARY_DIR}/generated/kel_release.h @ONLY)
kel_add_library(kel_release INTERFACE PUBLIC_INCLUDE ${CMAKE_BINARY_DIR}/generated)

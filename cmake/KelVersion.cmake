# SPDX-License-Identifier: GPL-3.0-or-later
# The version of what a tree builds. A release is the newest entry of the
# package's changelog (cmake/install/changelog), as Debian takes it, and the
# commit that added that entry builds exactly that version. Any other tree
# is a snapshot after it, and its version says so, so that a package whose
# files differ always carries a higher version and the package manager
# upgrades to it:
#
#   4.3.2                                   the commit that added the entry
#   4.3.2+git20261213161748.a0b132ac9b5e    a later commit (its commit time, UTC,
#                                           and its id)
#   4.3.2+git20261213161748.a0b132ac9b5e.dirty20261213190312
#                                           that commit with changes not yet
#                                           committed (the time, UTC, of the
#                                           newest changed file)
#   4.3.3~git20261213161748.a0b132ac9b5e.dirty20261213190312
#                                           a new entry not yet committed:
#                                           below the release it prepares
#
# A tree that is no checkout of its own (a source archive) builds the
# entry's version. The day the About box shows is the day of the entry, or
# of the snapshot's time.
#
# Included (by KelRelease.cmake) or run as a script, with
#   KEL_SOURCE_DIR   the source tree
#   KEL_VERSION_OUT  (optional) the header "kel_release.h" to write, beside
#                    it "kel_version.cmake" (the version for cpack); both
#                    are written only when they change
#   KEL_VERSION_PRINT (optional) print the version
# Sets KEL_RELEASE_VERSION, KEL_RELEASE_DAY (yyyymmdd) and KEL_RELEASE_EPOCH
# (the seconds of that time, the package's file times).
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(_kel_changelog ${KEL_SOURCE_DIR}/cmake/install/changelog)
file(STRINGS ${_kel_changelog} _kel_heads REGEX "^kel \\(")
file(STRINGS ${_kel_changelog} _kel_trailers REGEX "^ -- ")
list(GET _kel_heads 0 _kel_head)
list(GET _kel_trailers 0 _kel_trailer)
if(NOT _kel_head MATCHES "^kel \\(([0-9]+(\\.[0-9]+)*)\\) ")
  message(FATAL_ERROR "${_kel_changelog}: the first entry's line \"${_kel_head}\" names no version")
endif()
set(_kel_entry ${CMAKE_MATCH_1})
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
if(NOT _kel_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) \\+0000")
  message(FATAL_ERROR "${_kel_changelog}: the first entry's date is not readable (or not UTC): \"${_kel_trailer}\"")
endif()
set(_kel_day ${CMAKE_MATCH_1})
set(_kel_year ${CMAKE_MATCH_3})
set(_kel_hms ${CMAKE_MATCH_4}${CMAKE_MATCH_5}${CMAKE_MATCH_6})
set(_kel_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _kel_months ${CMAKE_MATCH_2} _kel_month)
if(_kel_month LESS 0)
  message(FATAL_ERROR "${_kel_changelog}: unknown month in \"${_kel_trailer}\"")
endif()
math(EXPR KEL_RELEASE_DAY "${_kel_year} * 10000 + (${_kel_month} + 1) * 100 + ${_kel_day}")
set(KEL_RELEASE_VERSION ${_kel_entry})
# Seconds since 1970 of a UTC time yyyymmddhhmmss (days from the civil date).
function(_kel_epoch stamp out)
  string(SUBSTRING ${stamp} 0 4 y)
  string(SUBSTRING ${stamp} 4 2 m)
  string(SUBSTRING ${stamp} 6 2 d)
  string(SUBSTRING ${stamp} 8 2 hh)
  string(SUBSTRING ${stamp} 10 2 mm)
  string(SUBSTRING ${stamp} 12 2 ss)
  foreach(v m d hh mm ss)
    string(REGEX REPLACE "^0([0-9])$" "\\1" ${v} "${${v}}")
  endforeach()
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR s "${days} * 86400 + ${hh} * 3600 + ${mm} * 60 + ${ss}")
  set(${out} ${s} PARENT_SCOPE)
endfunction()
_kel_epoch(${KEL_RELEASE_DAY}${_kel_hms} KEL_RELEASE_EPOCH)

# The checkout: only when the source tree is the top of one.
find_program(KEL_GIT git)
set(_kel_top "")
if(KEL_GIT)
  execute_process(COMMAND ${KEL_GIT} -c safe.directory=* -C ${KEL_SOURCE_DIR} rev-parse --show-toplevel
                  RESULT_VARIABLE _kel_rc OUTPUT_VARIABLE _kel_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_kel_rc EQUAL 0)
    get_filename_component(_kel_top "${_kel_top}" REALPATH)
    get_filename_component(_kel_src "${KEL_SOURCE_DIR}" REALPATH)
    if(NOT _kel_top STREQUAL _kel_src)
      set(_kel_top "")
    endif()
  else()
    set(_kel_top "")
  endif()
endif()
if(_kel_top)
  # Read only (no lock taken, the index is not refreshed), also in a
  # checkout of another user (root packaging a user's tree).
  macro(_kel_git out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
                            ${KEL_GIT} --no-optional-locks -c safe.directory=* -C ${KEL_SOURCE_DIR} ${ARGN}
                    RESULT_VARIABLE _kel_rc OUTPUT_VARIABLE ${out} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endmacro()
  _kel_git(_kel_head_id rev-parse --verify -q HEAD)
  if(NOT _kel_rc EQUAL 0)
    set(_kel_head_id "")
  endif()
  # The commit that added the entry: the oldest that changed how often its
  # line is in the changelog.
  set(_kel_release_id "")
  if(_kel_head_id)
    _kel_git(_kel_ids log --format=%H "-Skel (${_kel_entry}) " -- cmake/install/changelog)
    string(REPLACE "\n" ";" _kel_ids "${_kel_ids}")
    if(_kel_ids)
      list(GET _kel_ids -1 _kel_release_id)
    endif()
  endif()
  # Changes not yet committed (files the checkout ignores, such as build
  # folders, are none).
  _kel_git(_kel_changed status --porcelain=v1 --untracked-files=all)
  set(_kel_dirty "")
  if(_kel_changed)
    string(REPLACE ";" "\\;" _kel_changed "${_kel_changed}")
    string(REPLACE "\n" ";" _kel_changed "${_kel_changed}")
    set(_kel_newest 0)
    foreach(_kel_line IN LISTS _kel_changed)
      string(SUBSTRING "${_kel_line}" 3 -1 _kel_path)
      string(REGEX REPLACE "^.* -> " "" _kel_path "${_kel_path}")
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" _kel_path "${_kel_path}")
      set(_kel_path "${KEL_SOURCE_DIR}/${_kel_path}")
      # A removed file: the time its folder changed.
      while(NOT EXISTS "${_kel_path}" AND NOT IS_SYMLINK "${_kel_path}")
        get_filename_component(_kel_path "${_kel_path}" DIRECTORY)
      endwhile()
      file(TIMESTAMP "${_kel_path}" _kel_t "%Y%m%d%H%M%S" UTC)
      if(_kel_t STRGREATER _kel_newest)
        set(_kel_newest ${_kel_t})
      endif()
    endforeach()
    set(_kel_dirty ".dirty${_kel_newest}")
  endif()
  if(_kel_head_id)
    _kel_git(_kel_when log -1 --date=format-local:%Y%m%d%H%M%S --format=%cd HEAD)
    string(SUBSTRING ${_kel_head_id} 0 12 _kel_short)
    set(_kel_snapshot "git${_kel_when}.${_kel_short}${_kel_dirty}")
  else()
    set(_kel_when "")
    set(_kel_snapshot "git${_kel_dirty}")
  endif()
  if(NOT _kel_release_id)
    # The entry is not committed yet: a snapshot before the release.
    set(KEL_RELEASE_VERSION "${_kel_entry}~${_kel_snapshot}")
  elseif(NOT _kel_head_id STREQUAL _kel_release_id OR _kel_dirty)
    set(KEL_RELEASE_VERSION "${_kel_entry}+${_kel_snapshot}")
  endif()
  if(NOT KEL_RELEASE_VERSION STREQUAL _kel_entry)
    set(_kel_stamp "${_kel_when}")
    if(_kel_dirty)
      string(SUBSTRING "${_kel_dirty}" 6 -1 _kel_stamp)
    endif()
    if(_kel_stamp)
      string(SUBSTRING ${_kel_stamp} 0 8 KEL_RELEASE_DAY)
      _kel_epoch(${_kel_stamp} KEL_RELEASE_EPOCH)
    endif()
  endif()
endif()

if(KEL_VERSION_OUT)
  get_filename_component(_kel_out_dir "${KEL_VERSION_OUT}" DIRECTORY)
  configure_file(${KEL_SOURCE_DIR}/cmake/install/kel_release.h.in ${KEL_VERSION_OUT} @ONLY)
  file(CONFIGURE OUTPUT "${_kel_out_dir}/kel_version.cmake" CONTENT
    "set(KEL_RELEASE_VERSION \"${KEL_RELEASE_VERSION}\")\nset(KEL_RELEASE_DAY ${KEL_RELEASE_DAY})\nset(KEL_RELEASE_EPOCH ${KEL_RELEASE_EPOCH})\n")
endif()
if(KEL_VERSION_PRINT)
  message("${KEL_RELEASE_VERSION}")
endif()

# SPDX-License-Identifier: GPL-3.0-or-later
# Installation: one program folder under the prefix (default /opt/KEL) with
# the programs, their libraries (lib/, found through a run path relative to
# the programs), translations, map pages, compiled resources, icons, the user
# manual (help/) and the licence texts ("Open Source Software Licenses"); the
# disk library's header, pkg-config file and CMake package for other programs.
#
# The prefix may already hold other files (/usr/local, ~/.local): a real
# install (no DESTDIR) records what it put in place, and the folders it had to
# make, in "InstallManifest.txt" of the prefix, then registers the folder
# (kel-register: configuration with an id of its own, settings, output
# folders, uninstall entry, start-menu entries), which adds what it makes to
# that record. The uninstaller removes exactly what is recorded. A package
# registers in its post-install script, and its package manager keeps track of
# its files.

# Folders the install makes are readable by all, whatever the installer's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The folders below the prefix that the rules put files into, and the folders
# of the build that are copied whole (their inner folders are taken from the
# build at install time). The record names those the install had to make.
set(_kel_install_folders . lib lib/pkgconfig lib/cmake lib/cmake/Pellomir include include/pellomir icons)
set(_kel_copied_folders translations map rcc help "Open Source Software Licenses")
set(_kel_programs KEL Lorrimax uninstaller kel-register kel-purge)
set(_kel_libraries Pellomir vintrel)
# The files put in place as they are: <file>|<folder below the prefix>. The
# disk library's header, pkg-config file and CMake package, the icons; the
# default sound of the speed alarm when the build has it.
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/pellomir.pc.in ${CMAKE_BINARY_DIR}/install/pellomir.pc @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/PellomirConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
set(_kel_plain_files
  "${CMAKE_SOURCE_DIR}/resources/icons/kel.svg|icons"
  "${CMAKE_SOURCE_DIR}/resources/icons/kel-uninstall.svg|icons"
  "${CMAKE_SOURCE_DIR}/pellomir/include/pellomir/Pellomir.h|include/pellomir"
  "${CMAKE_SOURCE_DIR}/pellomir/include/pellomir/PellomirTypes.h|include/pellomir"
  "${CMAKE_BINARY_DIR}/install/pellomir.pc|lib/pkgconfig"
  "${CMAKE_SOURCE_DIR}/cmake/install/PellomirConfig.cmake|lib/cmake/Pellomir"
  "${CMAKE_BINARY_DIR}/install/PellomirConfigVersion.cmake|lib/cmake/Pellomir")
set(_kel_optional_files "${CMAKE_BINARY_DIR}/bin/alarm_input.wav|.")
# Everything an install puts in place, <path below the prefix>|<file of the
# build>, for the space it needs and the record of what it copied: the
# programs, the libraries with their links, the files above (the copied
# folders' files are found at install time).
set(_kel_plan)
foreach(_kel_t ${_kel_programs})
  list(APPEND _kel_plan "$<TARGET_FILE_NAME:${_kel_t}>|$<TARGET_FILE:${_kel_t}>")
endforeach()
foreach(_kel_t ${_kel_libraries})
  list(APPEND _kel_plan "lib/$<TARGET_FILE_NAME:${_kel_t}>|$<TARGET_FILE:${_kel_t}>"
    "lib/$<TARGET_SONAME_FILE_NAME:${_kel_t}>|$<TARGET_SONAME_FILE:${_kel_t}>"
    "lib/$<TARGET_LINKER_FILE_NAME:${_kel_t}>|$<TARGET_LINKER_FILE:${_kel_t}>")
endforeach()
foreach(_kel_f ${_kel_plain_files} ${_kel_optional_files})
  string(REGEX REPLACE "^(.*)\\|(.*)$" "\\2" _kel_dest "${_kel_f}")
  string(REGEX REPLACE "^(.*)\\|(.*)$" "\\1" _kel_src "${_kel_f}")
  get_filename_component(_kel_name "${_kel_src}" NAME)
  if(_kel_dest STREQUAL ".")
    list(APPEND _kel_plan "${_kel_name}|${_kel_src}")
  else()
    list(APPEND _kel_plan "${_kel_dest}/${_kel_name}|${_kel_src}")
  endif()
endforeach()
install(CODE "set(_kel_build \"${CMAKE_BINARY_DIR}\")
set(_kel_install_folders \"${_kel_install_folders}\")
set(_kel_copied_folders \"${_kel_copied_folders}\")
set(_kel_plan \"${_kel_plan}\")")
install(CODE [[
  get_filename_component(_kel_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  # The text of a record: `before`, then a line for each folder (those that
  # are folders below IN, when given) and each file.
  function(_kel_record_text out before)
    cmake_parse_arguments(R "" "IN" "FOLDERS;FILES" ${ARGN})
    set(text "${before}")
    foreach(f ${R_FOLDERS})
      if(NOT R_IN OR IS_DIRECTORY "${R_IN}/${f}")
        string(APPEND text "folder\t${f}\n")
      endif()
    endforeach()
    foreach(f ${R_FILES})
      string(APPEND text "file\t${f}\n")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  # Which of the folders the install puts files into are missing.
  set(_kel_candidates ${_kel_install_folders})
  foreach(_kel_d ${_kel_copied_folders})
    list(APPEND _kel_candidates ${_kel_d})
    file(GLOB_RECURSE _kel_sub LIST_DIRECTORIES true RELATIVE "${_kel_build}/bin" "${_kel_build}/bin/${_kel_d}/*")
    foreach(_kel_s ${_kel_sub})
      if(IS_DIRECTORY "${_kel_build}/bin/${_kel_s}")
        list(APPEND _kel_candidates "${_kel_s}")
      endif()
    endforeach()
  endforeach()
  set(_kel_new_folders)
  foreach(_kel_c ${_kel_candidates})
    if(NOT IS_DIRECTORY "${_kel_prefix}/${_kel_c}")
      list(APPEND _kel_new_folders "${_kel_c}")
    endif()
  endforeach()
  # A real install (not staged for a package) is checked, then copied by a
  # second run of this script (_KEL_INSTALL_STEP copy), so that a copy that
  # fails can be told and recorded here.
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT _KEL_INSTALL_STEP STREQUAL "copy")
    set(_kel_owner "")
    if(EXISTS "${_kel_prefix}/InstallManifest.txt")
      file(STRINGS "${_kel_prefix}/InstallManifest.txt" _kel_package REGEX "^package\t")
      if(_kel_package)
        list(GET _kel_package 0 _kel_package)
        string(REGEX REPLACE "^package\t" "" _kel_owner "${_kel_package}")
      endif()
    endif()
    find_program(_kel_dpkg_query dpkg-query)
    if(NOT _kel_owner AND _kel_dpkg_query)
      foreach(_kel_p KEL Lorrimax uninstaller kel-register include/pellomir/Pellomir.h)
        if(EXISTS "${_kel_prefix}/${_kel_p}" OR IS_SYMLINK "${_kel_prefix}/${_kel_p}")
          execute_process(COMMAND "${_kel_dpkg_query}" -S "${_kel_prefix}/${_kel_p}"
                          RESULT_VARIABLE _kel_rc OUTPUT_VARIABLE _kel_out ERROR_QUIET)
          if(_kel_rc EQUAL 0 AND _kel_out MATCHES "^([^:, \n]+)[^\n]*: ")
            set(_kel_owner "${CMAKE_MATCH_1}")
            break()
          endif()
        endif()
      endforeach()
    endif()
    if(_kel_owner)
      # What frees the folder depends on what is left of the package: its
      # programs (installed), or only its settings and saved files (removed).
      set(_kel_status "")
      if(_kel_dpkg_query)
        execute_process(COMMAND "${_kel_dpkg_query}" -W "-f=\${db:Status-Abbrev}" "${_kel_owner}"
                        OUTPUT_VARIABLE _kel_status ERROR_QUIET)
      endif()
      if(_kel_status MATCHES "^.[iUHFWt]")
        string(CONCAT _kel_advice "Purge the package first (sudo apt purge ${_kel_owner}: it removes the programs, the "
          "settings and the working files; saved videos and pictures stay)")
      elseif(_kel_status MATCHES "^.c")
        string(CONCAT _kel_advice "The package was removed, and its settings and working files stay until it is purged: "
          "sudo apt purge ${_kel_owner} removes them and frees the folder (saved videos and pictures stay)")
      else()
        string(CONCAT _kel_advice "The package is no longer known to the package manager: move the folder aside "
          "(sudo mv ${_kel_prefix} ${_kel_prefix}.old) after saving what you want to keep")
      endif()
      message(FATAL_ERROR "${_kel_prefix} holds the installation of the package ${_kel_owner}: "
        "nothing was installed or changed. ${_kel_advice}; or install into another folder (--prefix).")
    endif()
    # KEL keeps its programs, settings, saved files and working files in one
    # folder of its own: a new or empty one, or one that holds a KEL
    # installation (its record, "InstallManifest.txt"), to be installed again.
    # A hierarchy many programs share is none, even when it is empty, and
    # neither is a folder that holds other files. A folder that holds only
    # what an uninstall keeps (output/: saved videos and pictures) is one.
    get_filename_component(_kel_real "${_kel_prefix}" REALPATH)
    set(_kel_shared / /bin /boot /dev /etc /home /lib /lib32 /lib64 /libx32 /media /mnt /opt /proc /root /run
      /sbin /srv /sys /tmp /usr /usr/local /var)
    foreach(_kel_d bin etc games include lib lib32 lib64 libexec libx32 man sbin share src)
      list(APPEND _kel_shared /usr/${_kel_d} /usr/local/${_kel_d})
    endforeach()
    foreach(_kel_d backups cache lib local log opt spool tmp)
      list(APPEND _kel_shared /var/${_kel_d})
    endforeach()
    set(_kel_home "")
    if(NOT "$ENV{HOME}" STREQUAL "")
      get_filename_component(_kel_home "$ENV{HOME}" REALPATH)
      foreach(_kel_d "" /.local /.local/bin /.local/lib /.local/share /.local/state /.config /.cache)
        list(APPEND _kel_shared "${_kel_home}${_kel_d}")
      endforeach()
    endif()
    # A good folder below the one given: the local administrator's, the
    # user's own, or the system's add-on folder.
    string(FIND "${_kel_real}/" "${_kel_home}/" _kel_at)
    list(FIND _kel_shared "${_kel_real}" _kel_is_shared)
    if(_kel_real MATCHES "^/usr/local(/|$)")
      set(_kel_good "/usr/local/lib/KEL")
    elseif(_kel_home AND NOT _kel_home STREQUAL "/" AND _kel_at EQUAL 0)
      set(_kel_good "${_kel_home}/.local/lib/KEL")
    elseif(_kel_is_shared GREATER_EQUAL 0 OR _kel_real MATCHES "^/usr(/|$)")
      set(_kel_good "/opt/KEL")
    else()
      set(_kel_good "${_kel_real}/KEL")
    endif()
    if(_kel_is_shared GREATER_EQUAL 0)
      message(FATAL_ERROR "${_kel_prefix} is a folder many programs share: nothing was installed. "
        "KEL installs into a folder of its own: choose one with --prefix, such as ${_kel_good}.")
    endif()
    if(EXISTS "${_kel_real}" AND NOT IS_DIRECTORY "${_kel_real}")
      message(FATAL_ERROR "${_kel_prefix} is not a folder: nothing was installed. "
        "KEL installs into a folder of its own: choose one with --prefix, such as ${_kel_real}.KEL.")
    endif()
    if(IS_DIRECTORY "${_kel_real}" AND (NOT EXISTS "${_kel_real}/InstallManifest.txt"
                                          OR IS_DIRECTORY "${_kel_real}/InstallManifest.txt"))
      file(GLOB _kel_there LIST_DIRECTORIES true RELATIVE "${_kel_real}" "${_kel_real}/*" "${_kel_real}/.*")
      list(REMOVE_ITEM _kel_there . .. output)
      if(_kel_there)
        list(SORT _kel_there)
        list(LENGTH _kel_there _kel_n)
        list(SUBLIST _kel_there 0 3 _kel_some)
        list(JOIN _kel_some ", " _kel_some)
        if(_kel_n GREATER 3)
          string(APPEND _kel_some ", ...")
        endif()
        message(FATAL_ERROR "${_kel_prefix} holds files that are not a KEL installation (${_kel_some}): "
          "nothing was installed. KEL installs into a folder of its own, a new or empty one or one that holds "
          "a KEL installation: choose one with --prefix, such as ${_kel_good}.")
      endif()
    endif()
    # Everything the install writes must be writable before the first file
    # is copied: the prefix (or the folder it is made in), the folders of it
    # that exist, and the build folder, where the record's draft and CMake's
    # own list of installed files (install_manifest.txt) are written.
    set(_kel_unwritable "")
    set(_kel_need "${_kel_build}" "${_kel_build}/install")
    if(EXISTS "${_kel_build}/install_manifest.txt")
      list(APPEND _kel_need "${_kel_build}/install_manifest.txt")
    endif()
    set(_kel_up "${_kel_real}")
    while(NOT EXISTS "${_kel_up}")
      get_filename_component(_kel_up "${_kel_up}" DIRECTORY)
    endwhile()
    list(APPEND _kel_need "${_kel_up}")
    foreach(_kel_d ${_kel_install_folders} ${_kel_copied_folders})
      if(IS_DIRECTORY "${_kel_real}/${_kel_d}")
        list(APPEND _kel_need "${_kel_real}/${_kel_d}")
      endif()
    endforeach()
    if(EXISTS "${_kel_real}/InstallManifest.txt")
      list(APPEND _kel_need "${_kel_real}/InstallManifest.txt")
    endif()
    foreach(_kel_n ${_kel_need})
      execute_process(COMMAND test -w "${_kel_n}" RESULT_VARIABLE _kel_rc)
      if(NOT _kel_rc EQUAL 0)
        list(APPEND _kel_unwritable "${_kel_n}")
      endif()
    endforeach()
    if(_kel_unwritable)
      list(GET _kel_unwritable 0 _kel_first)
      list(JOIN _kel_unwritable ", " _kel_unwritable)
      if(_kel_first STREQUAL "${_kel_build}" OR _kel_first STREQUAL "${_kel_build}/install"
         OR _kel_first STREQUAL "${_kel_build}/install_manifest.txt")
        string(CONCAT _kel_advice "Install as the user who made the build (sudo cmake --install for a build made by root), "
          "or make a build of your own")
      else()
        string(CONCAT _kel_advice "Choose a folder you may write with --prefix, or install with sudo")
      endif()
      message(FATAL_ERROR "This user cannot write ${_kel_unwritable}: nothing was installed. ${_kel_advice}.")
    endif()
    # The space it needs, before the first copy: every file of the build it
    # puts in place (in blocks of 4 KiB), less the files it replaces, and
    # room for what the registration writes.
    set(_kel_all ${_kel_plan})
    foreach(_kel_d ${_kel_copied_folders})
      file(GLOB_RECURSE _kel_sub LIST_DIRECTORIES false RELATIVE "${_kel_build}/bin" "${_kel_build}/bin/${_kel_d}/*")
      foreach(_kel_s ${_kel_sub})
        list(APPEND _kel_all "${_kel_s}|${_kel_build}/bin/${_kel_s}")
      endforeach()
    endforeach()
    set(_kel_files)
    set(_kel_kib 2048)
    foreach(_kel_e ${_kel_all})
      string(REGEX REPLACE "\\|.*$" "" _kel_to "${_kel_e}")
      string(REGEX REPLACE "^[^|]*\\|" "" _kel_from "${_kel_e}")
      if(NOT EXISTS "${_kel_from}" AND NOT IS_SYMLINK "${_kel_from}")
        continue()  # an optional file the build does not have
      endif()
      list(APPEND _kel_files "${_kel_to}")
      if(NOT IS_SYMLINK "${_kel_from}")
        file(SIZE "${_kel_from}" _kel_size)
        math(EXPR _kel_kib "${_kel_kib} + (${_kel_size} + 4095) / 4096 * 4")
      endif()
      if(EXISTS "${_kel_real}/${_kel_to}" AND NOT IS_SYMLINK "${_kel_real}/${_kel_to}"
         AND NOT IS_DIRECTORY "${_kel_real}/${_kel_to}")
        file(SIZE "${_kel_real}/${_kel_to}" _kel_size)
        math(EXPR _kel_kib "${_kel_kib} - (${_kel_size} + 4095) / 4096 * 4")
      endif()
    endforeach()
    execute_process(COMMAND df -Pk "${_kel_up}" OUTPUT_VARIABLE _kel_df RESULT_VARIABLE _kel_rc ERROR_QUIET)
    if(_kel_rc EQUAL 0 AND _kel_df MATCHES "\n[^\n]* +[0-9]+ +[0-9]+ +([0-9]+) +[0-9]+%")
      set(_kel_free ${CMAKE_MATCH_1})
      if(_kel_free LESS _kel_kib)
        math(EXPR _kel_need_mb "(${_kel_kib} + 1023) / 1024")
        math(EXPR _kel_free_mb "${_kel_free} / 1024")
        message(FATAL_ERROR "${_kel_prefix} is on a file system with ${_kel_free_mb} MiB free; the install needs "
          "${_kel_need_mb} MiB: nothing was installed. Free some space there, or choose a folder on another "
          "file system with --prefix.")
      endif()
    endif()
    # The record, before the first copy: what was there (an installation
    # installed again), the folders this install makes and every file it
    # copies. A copy that fails leaves it, and it is cut down to what was
    # copied; the install that completes the copy registers it.
    set(_kel_before "")
    if(EXISTS "${_kel_real}/InstallManifest.txt")
      file(READ "${_kel_real}/InstallManifest.txt" _kel_before)
    endif()
    set(_kel_was_new TRUE)
    if(IS_DIRECTORY "${_kel_real}")
      file(GLOB _kel_there LIST_DIRECTORIES true "${_kel_real}/*" "${_kel_real}/.*")
      list(FILTER _kel_there EXCLUDE REGEX "/\\.\\.?$")
      if(_kel_there)
        set(_kel_was_new FALSE)
      endif()
    endif()
    _kel_record_text(_kel_text "${_kel_before}" FOLDERS ${_kel_new_folders} FILES ${_kel_files})
    file(MAKE_DIRECTORY "${_kel_real}")
    list(FIND _kel_new_folders "." _kel_at)
    if(_kel_at GREATER_EQUAL 0)
      file(CHMOD "${_kel_real}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endif()
    file(WRITE "${_kel_real}/InstallManifest.txt" "${_kel_text}")
    # The copy, and the registration after it.
    set(_kel_args -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} -D_KEL_INSTALL_STEP=copy)
    foreach(_kel_v CMAKE_INSTALL_CONFIG_NAME CMAKE_INSTALL_COMPONENT CMAKE_INSTALL_DO_STRIP)
      if(DEFINED ${_kel_v})
        list(APPEND _kel_args "-D${_kel_v}=${${_kel_v}}")
      endif()
    endforeach()
    execute_process(COMMAND "${CMAKE_COMMAND}" ${_kel_args} -P "${_kel_build}/cmake_install.cmake"
                    RESULT_VARIABLE _kel_rc)
    if(NOT _kel_rc EQUAL 0)
      # What is in place, and what is not.
      set(_kel_copied)
      set(_kel_missing)
      foreach(_kel_f ${_kel_files})
        if(EXISTS "${_kel_real}/${_kel_f}" OR IS_SYMLINK "${_kel_real}/${_kel_f}")
          list(APPEND _kel_copied "${_kel_f}")
        else()
          list(APPEND _kel_missing "${_kel_f}")
        endif()
      endforeach()
      if(NOT _kel_missing)
        message(FATAL_ERROR "The install did not complete (see above).")
      endif()
      _kel_record_text(_kel_text "${_kel_before}" IN "${_kel_real}" FOLDERS ${_kel_new_folders} FILES ${_kel_copied})
      # Shorter than the record before, so it fits where that was.
      file(WRITE "${_kel_real}/InstallManifest.txt" "${_kel_text}")
      list(LENGTH _kel_copied _kel_n_copied)
      list(LENGTH _kel_missing _kel_n_missing)
      list(GET _kel_missing 0 _kel_first)
      if(_kel_was_new)
        string(CONCAT _kel_advice "Free some space there and install again, which completes it, or remove what was copied "
          "(the folder and everything in it) with: rm -r '${_kel_real}'")
      else()
        string(CONCAT _kel_advice "Free some space there and install again, which completes it")
      endif()
      message(FATAL_ERROR "The install stopped before its end (the reason is above): ${_kel_n_copied} files are "
        "in ${_kel_real} (the last one copied perhaps only in part), and ${_kel_n_missing} are not, such as ${_kel_first}. "
        "What was copied is listed in ${_kel_real}/InstallManifest.txt; the installation is not registered "
        "and does not run. ${_kel_advice}.")
    endif()
    return()
  endif()
]])

# Run paths: the programs find their libraries in lib/ beside them, the
# libraries (the player that the disk library loads) beside themselves. No
# entry may be empty or relative to the working folder: an empty entry is the
# current folder, and a program started there would load any library planted
# in it. CMake's own rewrite at install time pads the build tree's run path
# with empty entries (":") so that the installed one fits into its place: the
# build tree's files are linked with their final entries instead (the
# programs' "$ORIGIN/../lib", which is right in the build, kel_add_program),
# and the install sets the installed programs' run path itself; a shorter
# one fits and the rest of its room is zeros.
set_target_properties(${_kel_programs} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/../lib")
set_target_properties(${_kel_libraries} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
install(TARGETS ${_kel_programs} RUNTIME DESTINATION .)
foreach(_kel_program ${_kel_programs})
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${_kel_program}>\"
    NEW_RPATH \"\$ORIGIN/lib\")")
endforeach()
# The shared libraries carry their versions (kel_add_library VERSION).
install(TARGETS ${_kel_libraries} LIBRARY DESTINATION lib)

# What the build puts beside the programs.
foreach(d ${_kel_copied_folders})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/${d} DESTINATION . OPTIONAL)
endforeach()
# The files put in place as they are (above: icons, the disk library's
# header, pkg-config file and CMake package for other programs, the alarm's
# default sound).
foreach(_kel_f ${_kel_plain_files} ${_kel_optional_files})
  string(REGEX REPLACE "^(.*)\\|(.*)$" "\\1" _kel_src "${_kel_f}")
  string(REGEX REPLACE "^(.*)\\|(.*)$" "\\2" _kel_dest "${_kel_f}")
  if("${_kel_f}" IN_LIST _kel_optional_files)
    install(FILES ${_kel_src} DESTINATION ${_kel_dest} OPTIONAL)
  else()
    install(FILES ${_kel_src} DESTINATION ${_kel_dest})
  endif()
endforeach()

install(CODE [[
  # Not every folder the rules make gets the default permissions: each folder
  # this install made is readable by all, whatever the installer's umask.
  foreach(_kel_c ${_kel_new_folders})
    if(IS_DIRECTORY "${_kel_prefix}/${_kel_c}" AND NOT IS_SYMLINK "${_kel_prefix}/${_kel_c}")
      file(CHMOD "${_kel_prefix}/${_kel_c}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endif()
  endforeach()
  if("$ENV{DESTDIR}" STREQUAL "")
    # The record of this install: the folders it made and every file it put
    # in place, relative to the prefix; kel-register adds its own.
    set(_kel_rels)
    foreach(_kel_f ${CMAKE_INSTALL_MANIFEST_FILES})
      get_filename_component(_kel_f "${_kel_f}" ABSOLUTE)
      file(RELATIVE_PATH _kel_rel "${_kel_prefix}" "${_kel_f}")
      list(APPEND _kel_rels "${_kel_rel}")
    endforeach()
    _kel_record_text(_kel_text "" IN "${_kel_prefix}" FOLDERS ${_kel_new_folders} FILES ${_kel_rels})
    string(RANDOM LENGTH 16 _kel_tag)
    set(_kel_draft "${_kel_build}/install/manifest-${_kel_tag}.txt")
    file(WRITE "${_kel_draft}" "${_kel_text}")
    execute_process(COMMAND "${_kel_prefix}/kel-register" install "${_kel_prefix}" --manifest "${_kel_draft}"
                    RESULT_VARIABLE _kel_rc)
    if(NOT _kel_rc EQUAL 0 AND NOT EXISTS "${_kel_prefix}/InstallManifest.txt")
      # What was copied stays recorded, so that it can be told and removed.
      file(COPY_FILE "${_kel_draft}" "${_kel_prefix}/InstallManifest.txt")
    endif()
    file(REMOVE "${_kel_draft}")
    if(NOT _kel_rc EQUAL 0)
      message(FATAL_ERROR "kel-register failed: the installation is not registered. What was copied is listed "
        "in ${_kel_prefix}/InstallManifest.txt; install again once the reason above is dealt with.")
    endif()
  else()
    message(STATUS "Staged install: the installation is registered when the package is installed")
  endif()
]])

# ---------------------------------------------------------------------------
# A Debian package: cpack in the build folder. The program folder is /opt/KEL;
# the menu entry, the icon, the copyright file, the changelog and the notes
# for lintian lie where Debian expects them (component "debian", which a plain
# install leaves out).
set(KEL_PACKAGE_MAINTAINER "KEL maintainers <maintainers@users.noreply.c-seed-920e023a.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(_kel_deb ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/kel.desktop ${_kel_deb}/kel.desktop COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/copyright ${_kel_deb}/copyright COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/lintian-overrides ${_kel_deb}/kel COPYONLY)
# Debian keeps changelogs compressed, without a time stamp in the header.
find_program(KEL_GZIP gzip)
add_custom_command(OUTPUT ${_kel_deb}/changelog.gz
  COMMAND ${KEL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/cmake/install/changelog > ${_kel_deb}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/install/changelog VERBATIM)
# Manual pages, compressed the same way.
set(_kel_man_pages)
foreach(_kel_page KEL Lorrimax kel-uninstaller)
  add_custom_command(OUTPUT ${_kel_deb}/${_kel_page}.1.gz
    COMMAND ${KEL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/cmake/install/man/${_kel_page}.1 > ${_kel_deb}/${_kel_page}.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/install/man/${_kel_page}.1 VERBATIM)
  list(APPEND _kel_man_pages ${_kel_deb}/${_kel_page}.1.gz)
endforeach()
add_custom_target(kel_package_files ALL DEPENDS ${_kel_deb}/changelog.gz ${_kel_man_pages})
# The programs on every user's PATH: links into the program folder.
file(MAKE_DIRECTORY ${_kel_deb}/bin)
foreach(_kel_program KEL Lorrimax)
  file(CREATE_LINK /opt/KEL/${_kel_program} ${_kel_deb}/bin/${_kel_program} SYMBOLIC)
  install(FILES ${_kel_deb}/bin/${_kel_program} DESTINATION /usr/bin COMPONENT debian EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${_kel_man_pages} DESTINATION /usr/share/man/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${_kel_deb}/kel.desktop DESTINATION /usr/share/applications COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/kel.svg DESTINATION /usr/share/icons/hicolor/scalable/apps
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${_kel_deb}/copyright ${_kel_deb}/changelog.gz DESTINATION /usr/share/doc/kel
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${_kel_deb}/kel DESTINATION /usr/share/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kel)
set(CPACK_PACKAGE_VERSION ${KEL_RELEASE_VERSION})
# The version of the last build, read when cpack runs (cpack-project.cmake).
set(CPACK_KEL_VERSION_FILE ${CMAKE_BINARY_DIR}/generated/kel_version.cmake)
set(CPACK_KEL_SOURCE_DATE_EPOCH ${KEL_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/install/cpack-project.cmake)
set(CPACK_PACKAGE_CONTACT "${KEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer and downloader for in-vehicle video recorder media")
# The synopsis is the summary above; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KEL reads the hard disks and SD cards of in-vehicle video recorders, attached
to this computer as drives or as folders of exported files. It searches the
recordings by disk, channel, day and record type, plays them in a grid of up
to 16 windows with the vehicle's GPS position, speed, G-sensor values and
state, searches alarms, pictures and device logs, and saves clips, downloads
and snapshots.
.
The package also holds Lorrimax, the batch downloader that KEL starts, and
Pellomir, the disk library with a plain C interface, with its header,
pkg-config file and CMake package for other programs. Everything lies in the
program folder /opt/KEL; KEL and Lorrimax are also reached through /usr/bin.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/KEL)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};KEL;ALL;/" "${CMAKE_BINARY_DIR};KEL;debian;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Loaded at run time and so not seen by the dependency scan: Qt's picture
# plug-in for the SVG icons, and Qt's media playback with the GStreamer
# elements it needs for the alarm sound (a WAV file: the player, the WAV
# reader, the automatic audio output and its sound-server output from
# plugins-good; the sound-card output for systems without a sound server).
# The desktop's opener, which shows the user manual and the licence folder.
# Qt's own catalogues put its file and folder dialogs into the operator's
# language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt5svg5, libqt5multimedia5-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, xdg-utils, qttranslations5-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-alsa")
# Stripped programs and libraries; the debugging data stays in the build
# folder's copies (CPack's own -dbgsym package lists its files under the
# build folder's path, which dpkg cannot check).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/cmake/install/preinst ${CMAKE_SOURCE_DIR}/cmake/install/postinst ${CMAKE_SOURCE_DIR}/cmake/install/prerm
  ${CMAKE_SOURCE_DIR}/cmake/install/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every folder of the package is readable by all, whatever the umask of the
# one who builds it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/install/package-folders.cmake)
# The package the same byte for byte from any build folder, without /opt
# itself (deb-repack.sh).
set(CPACK_KEL_INSTALL_FILES ${CMAKE_SOURCE_DIR}/cmake/install)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/install/deb-post-build.cmake)
include(CPack)

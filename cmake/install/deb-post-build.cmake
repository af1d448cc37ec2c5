# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the package is made: rewritten the same byte for byte
# from any build folder (deb-repack.sh says how). Its file times are those of
# its version (the release's, or the snapshot's), unless SOURCE_DATE_EPOCH
# says otherwise.
set(_kel_env)
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND CPACK_KEL_SOURCE_DATE_EPOCH)
  set(_kel_env ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_KEL_SOURCE_DATE_EPOCH})
endif()
foreach(_kel_file ${CPACK_PACKAGE_FILES})
  if(_kel_file MATCHES "\\.deb$")
    execute_process(COMMAND ${_kel_env} sh "${CPACK_KEL_INSTALL_FILES}/deb-repack.sh" "${_kel_file}"
                            "${CPACK_KEL_INSTALL_FILES}/changelog"
                    RESULT_VARIABLE _kel_rc)
    if(NOT _kel_rc EQUAL 0)
      message(FATAL_ERROR "cannot rewrite ${_kel_file} (deb-repack.sh failed)")
    endif()
  endif()
endforeach()

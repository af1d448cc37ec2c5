# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the package is made: rewritten the same byte for byte
# from any build folder (deb-repack.sh says how).
foreach(_kel_file ${CPACK_PACKAGE_FILES})
  if(_kel_file MATCHES "\\.deb$")
    execute_process(COMMAND sh "${CPACK_KEL_INSTALL_FILES}/deb-repack.sh" "${_kel_file}"
                            "${CPACK_KEL_INSTALL_FILES}/changelog"
                    RESULT_VARIABLE _kel_rc)
    if(NOT _kel_rc EQUAL 0)
      message(FATAL_ERROR "cannot rewrite ${_kel_file} (deb-repack.sh failed)")
    endif()
  endif()
endforeach()

# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack as it starts: the package's version is the one the last build
# wrote ("kel_version.cmake" of the build, cmake/KelVersion.cmake), that of the
# programs it packs, not the one the configuration saw.
if(EXISTS "${CPACK_KEL_VERSION_FILE}")
  include("${CPACK_KEL_VERSION_FILE}")
  set(CPACK_PACKAGE_VERSION "${KEL_RELEASE_VERSION}")
  set(CPACK_KEL_SOURCE_DATE_EPOCH "${KEL_RELEASE_EPOCH}")
endif()

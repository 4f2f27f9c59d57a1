# The release archive, what a Windows user downloads and unpacks (`package`):
# both programs without their debug sections, the sample skin beside them
# (skin\<name>\data.ini, where the programs look), named after both versions.
if(SOPORA_ARCH STREQUAL "i686")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Sopora)
  set(CPACK_PACKAGE_VERSION ${SOPORA_COUNTDOWN_VERSION})
  set(SOPORA_RELEASE_NAME "Sopora-${SOPORA_COUNTDOWN_VERSION}-SoporaScheduler-${SOPORA_SCHEDULER_VERSION}-win32")
  set(CPACK_PACKAGE_FILE_NAME ${SOPORA_RELEASE_NAME})
  set(CPACK_PACKAGE_CHECKSUM SHA256)
  # The programs are stripped already; stripping again would drop their debug link.
  set(CPACK_STRIP_FILES OFF)
  include(CPack)
else()
  # Only the 32-bit programs are delivered; this build keeps the sources 64-bit clean.
  add_custom_target(package
    COMMAND ${CMAKE_COMMAND} -E echo "package: the release archive holds the i686 programs; make it in the i686 build tree (cmake/mingw-i686.cmake)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

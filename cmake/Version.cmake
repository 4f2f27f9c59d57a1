# Configures the programs' versions (set in the top CMakeLists.txt) into
# sopora_version.h, which the about boxes and the version resources include.
foreach(program SCHEDULER COUNTDOWN)
  set(text "${SOPORA_${program}_VERSION}")
  if(NOT text MATCHES "^([0-9]+)\\.([0-9][0-9])$")
    message(FATAL_ERROR "SOPORA_${program}_VERSION must read like 1.00, not '${text}'")
  endif()
  # 1.05 is file version 1.5.0.0: leading zeros would read as octal in the resource.
  math(EXPR major "${CMAKE_MATCH_1}")
  math(EXPR minor "1${CMAKE_MATCH_2} - 100")
  set(SOPORA_${program}_VERSION_FIELDS "${major},${minor},0,0")
endforeach()

set(SOPORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/sopora_version.h.in ${SOPORA_GENERATED_DIR}/sopora_version.h @ONLY)
target_include_directories(sopora_options INTERFACE ${SOPORA_GENERATED_DIR})

# The program's version, read from the version resource's source (res/resource.h), so that the
# version resource, the about box and the release's file names can never disagree.
# LUMO_BUILD_NUMBER, the fourth number, is resource.h's default unless the build sets it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../res/resource.h lumo_version_lines
     REGEX "^#define LUMO_(VERSION_MAJOR|VERSION_MINOR|VERSION_PATCH|BUILD_NUMBER) [0-9]+$")
foreach(part VERSION_MAJOR VERSION_MINOR VERSION_PATCH BUILD_NUMBER)
  set(lumo_found "")
  foreach(line ${lumo_version_lines})
    if(line MATCHES "^#define LUMO_${part} ([0-9]+)$")
      set(lumo_found ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(lumo_found STREQUAL "")
    message(FATAL_ERROR "res/resource.h defines no LUMO_${part}")
  endif()
  set(LUMO_${part}_DEFAULT ${lumo_found})
endforeach()
set(LUMO_BUILD_NUMBER ${LUMO_BUILD_NUMBER_DEFAULT} CACHE STRING
    "Fourth number of the product version (the about box's build)")
if(NOT LUMO_BUILD_NUMBER MATCHES "^[0-9]+$" OR LUMO_BUILD_NUMBER GREATER 65535)
  message(FATAL_ERROR "LUMO_BUILD_NUMBER must be a number from 0 to 65535, not '${LUMO_BUILD_NUMBER}'")
endif()
# Major.minor.patch, and the full product version that the version resource's texts show.
set(LUMO_VERSION_TRIPLE
    "${LUMO_VERSION_MAJOR_DEFAULT}.${LUMO_VERSION_MINOR_DEFAULT}.${LUMO_VERSION_PATCH_DEFAULT}")
set(LUMO_RELEASE_VERSION "${LUMO_VERSION_TRIPLE}.${LUMO_BUILD_NUMBER}")

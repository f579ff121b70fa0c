# Build options and the helpers that every subsystem's CMakeLists uses.

option(LUMO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (native tree)" OFF)
option(LUMO_FUZZ "Build the libFuzzer targets only (native tree, clang)" OFF)
set(LUMO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(LUMO_WIN_JPEG_ROOT ${CMAKE_SOURCE_DIR}/build/deps/libjpeg-turbo-win64 CACHE PATH
    "libjpeg-turbo cross-built for Windows (scripts/build-libjpeg-win64.sh)")

# Warnings and language settings for our own targets only; GoogleTest and libjpeg keep theirs.
add_library(lumo_options INTERFACE)
target_compile_options(lumo_options INTERFACE -Wall -Wextra -Wshadow -Werror)
if(LUMO_WINDOWS)
  # ANSI Win32 (no UNICODE), Windows 10 API level.
  target_compile_definitions(lumo_options INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX
                                                    WIN32_LEAN_AND_MEAN
                                                    STRICT)
  target_link_options(lumo_options INTERFACE -static)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)

  add_library(lumo_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(lumo_jpeg PROPERTIES
    IMPORTED_LOCATION ${LUMO_WIN_JPEG_ROOT}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${LUMO_WIN_JPEG_ROOT}/include)
  if(NOT EXISTS ${LUMO_WIN_JPEG_ROOT}/lib/libjpeg.a)
    message(FATAL_ERROR "libjpeg-turbo for Windows is missing: run scripts/build-libjpeg-win64.sh (make does)")
  endif()
else()
  if(LUMO_FUZZ)
    # Coverage for everything the fuzz targets reach; the targets themselves link libFuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  elseif(LUMO_SANITIZE)
    set(LUMO_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${LUMO_SAN_FLAGS})
    add_link_options(${LUMO_SAN_FLAGS})
  endif()
  find_package(JPEG REQUIRED)
  add_library(lumo_jpeg INTERFACE)
  target_link_libraries(lumo_jpeg INTERFACE JPEG::JPEG)
endif()

# lumo_layer(NAME [CORE src...] [WINDOWS src...] [BELOW layer...] [HEADERS folder...]
#            [EXCEPTIONS file:folder...] [LIBS lib...] [WINDOWS_LIBS lib...])
# One folder of the program, one static library lumo_NAME: its OS-free sources in both trees, its
# Windows sources in the Windows tree. It links the layers BELOW it and nothing above, so a call
# upwards leaves a test of that layer unlinked; an include of any folder but those, HEADERS
# (headers without code, such as res/) and the EXCEPTIONS (file of this folder:folder it may
# include) fails the build before the library compiles.
function(lumo_layer name)
  cmake_parse_arguments(L "" "" "CORE;WINDOWS;BELOW;HEADERS;EXCEPTIONS;LIBS;WINDOWS_LIBS" ${ARGN})
  set(sources ${L_CORE})
  if(LUMO_WINDOWS)
    list(APPEND sources ${L_WINDOWS})
  endif()
  add_library(lumo_${name} STATIC ${sources})
  target_include_directories(lumo_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(lumo_${name} PUBLIC lumo_options ${L_LIBS})
  foreach(lower ${L_BELOW})
    target_link_libraries(lumo_${name} PUBLIC lumo_${lower})
  endforeach()
  if(LUMO_WINDOWS)
    target_link_libraries(lumo_${name} PUBLIC ${L_WINDOWS_LIBS})
  endif()

  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  string(REPLACE ";" "|" allowed "${L_BELOW};${L_HEADERS}")
  string(REPLACE ";" "|" exceptions "${L_EXCEPTIONS}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layer-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DDIR=${CMAKE_CURRENT_SOURCE_DIR} -DALLOWED=${allowed}
            -DEXCEPTIONS=${exceptions} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking the includes of ${name}/" VERBATIM)
  add_custom_target(lumo_${name}_layer DEPENDS ${stamp})
  add_dependencies(lumo_${name} lumo_${name}_layer)
endfunction()

# A Windows GUI program: GUI subsystem, static runtime, resources compiled with windres.
function(lumo_gui_executable name)
  add_executable(${name} WIN32 ${ARGN})
  target_link_libraries(${name} PRIVATE lumo_options)
  target_link_options(${name} PRIVATE -mwindows)
endfunction()

# lumo_desk(TEST... [ALONE reason...]): the Windows tests run on a desk of the test rig (an X
# display and a Wine prefix, scripts/wine-env.sh), several side by side. A test shares its desk
# with others, or, ALONE, has it to itself, for the reasons named: the registry, the program's
# single instance ("lumo"), the mouse.
function(lumo_desk)
  cmake_parse_arguments(D "" "" "ALONE" ${ARGN})
  # The test's launcher takes the desk (scripts/wine-env.sh); a test run again gets it once.
  if(D_ALONE)
    set_property(TEST ${D_UNPARSED_ARGUMENTS} APPEND PROPERTY ENVIRONMENT LUMO_DESK_ALONE=1)
  else()
    set_property(TEST ${D_UNPARSED_ARGUMENTS} APPEND PROPERTY ENVIRONMENT LUMO_DESK_ALONE=0)
  endif()
endfunction()

# lumo_test(NAME SOURCES ... [LIBS ...] [TIMEOUT s] [SPLIT] [ALONE reason...] [AT_DPI dpi...])
# One GoogleTest program. Its ctest name carries the tree ("native." or "win."); under Wine it
# runs through the tree's emulator on a desk (lumo_desk). SPLIT registers each TEST as its own
# ctest entry, so tests that wait run in parallel. AT_DPI (Windows) runs the whole program once
# per screen DPI given, as NAME.DPI, each in a Wine prefix of its own (tests/support/at_dpi.sh).
function(lumo_test name)
  cmake_parse_arguments(T "SPLIT" "TIMEOUT" "SOURCES;LIBS;ALONE;AT_DPI" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(LUMO_WINDOWS)
    set(prefix win)
  else()
    set(prefix native)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE lumo_options gtest gtest_main ${T_LIBS})
  if(LUMO_WINDOWS)
    # A single-instance name apart from lumo.exe's (the library's own then stays unlinked), and
    # the checking heap, on which a use after free or an overrun fails at once.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_instance_name.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/support/page_heap.cpp)
  endif()
  if(LUMO_WINDOWS AND T_AT_DPI)
    set(tests "")
    foreach(dpi ${T_AT_DPI})
      add_test(NAME ${prefix}.${name}.${dpi}
               COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/at_dpi.sh ${dpi} $<TARGET_FILE:${name}>)
      list(APPEND tests ${prefix}.${name}.${dpi})
    endforeach()
  elseif(T_SPLIT)
    include(GoogleTest)
    gtest_add_tests(TARGET ${name} TEST_PREFIX ${prefix}.${name}. TEST_LIST tests)
    # Each runs one test by filter: a program that lacks it (stale, renamed) must not pass.
    set_tests_properties(${tests} PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests")
  else()
    add_test(NAME ${prefix}.${name} COMMAND ${name})
    set(tests ${prefix}.${name})
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${prefix})
  if(LUMO_WINDOWS AND T_ALONE)
    lumo_desk(${tests} ALONE ${T_ALONE})
  elseif(LUMO_WINDOWS)
    lumo_desk(${tests})
  endif()
endfunction()

# lumo_fuzz_target(NAME SOURCES ...): a libFuzzer target under LUMO_FUZZ; otherwise the same
# entry point linked with a small driver that replays the seed corpus, so every test run
# exercises it.
function(lumo_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE lumo_core)
  if(LUMO_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    add_test(NAME native.${name} COMMAND ${name} ${corpus})
    set_tests_properties(native.${name} PROPERTIES TIMEOUT 60 LABELS native)
  endif()
endfunction()

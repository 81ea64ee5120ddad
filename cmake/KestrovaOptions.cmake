# Warnings and sanitizers for every target of the project; warnings stop the build only when asked (CI).
add_compile_options(-Wall -Wextra)
# GCC 12 takes "text" + std::string for an overlapping memcpy once inlined at -O2 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(KESTROVA_WERROR)
  add_compile_options(-Werror)
endif()

set(_kestrova_san "")
if(KESTROVA_ASAN)
  list(APPEND _kestrova_san address)
endif()
if(KESTROVA_UBSAN)
  list(APPEND _kestrova_san undefined)
endif()
if(KESTROVA_TSAN)
  if(KESTROVA_ASAN)
    message(FATAL_ERROR "KESTROVA_TSAN and KESTROVA_ASAN cannot be combined")
  endif()
  list(APPEND _kestrova_san thread)
endif()
if(_kestrova_san)
  list(JOIN _kestrova_san "," _kestrova_san_list)
  add_compile_options(-fsanitize=${_kestrova_san_list} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_kestrova_san_list})
endif()

# CI's builds set CMAKE_UNITY_BUILD=ON: each target's sources are compiled in batches, the headers they
# share once per batch instead of once per file. What a batch can hide (a missing include, a file-local
# name that a neighbour redefines or overloads) shows in the builds that compile every file alone: the
# default build, CI's sanitizer build of the core and the CLI, and, for the widget code, a unity build
# with KESTROVA_UNITY_QT=OFF.
# Sixteen files a batch: a tenth less work than CMake's eight on this code, with enough batches for the cores.
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
option(KESTROVA_UNITY_QT "In a unity build, batch the desktop program's and the widget tests' sources too" ON)
if(NOT KESTROVA_UNITY_QT)
  set(KESTROVA_QT_UNITY_BUILD OFF)
else()
  set(KESTROVA_QT_UNITY_BUILD ${CMAKE_UNITY_BUILD})
endif()

# Drops the sources that belong to another platform. A file is for one platform when its name begins with
# Windows, Linux or Posix (after a class's C) or ends with Windows, Linux, Posix or Other before .cpp:
# Posix is every platform but Windows, Other is neither Linux nor Windows.
function(kestrova_platform_sources out)
  set(_kept "")
  foreach(_source ${ARGN})
    get_filename_component(_name ${_source} NAME_WE)
    set(_platform "")
    if(_name MATCHES "^C?(Windows|Linux|Posix)[A-Z]")
      set(_platform ${CMAKE_MATCH_1})
    elseif(_name MATCHES "(Windows|Linux|Posix|Other)$")
      set(_platform ${CMAKE_MATCH_1})
    endif()
    if(_platform STREQUAL "Windows" AND NOT WIN32)
      continue()
    elseif(_platform STREQUAL "Posix" AND WIN32)
      continue()
    elseif(_platform STREQUAL "Linux" AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
      continue()
    elseif(_platform STREQUAL "Other" AND (WIN32 OR CMAKE_SYSTEM_NAME STREQUAL "Linux"))
      continue()
    endif()
    if(_platform STREQUAL "Windows")
      # Only the Windows build compiles these: there each stays alone, as in a build without batches.
      set_source_files_properties(${_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    list(APPEND _kept ${_source})
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# Adds a static library of the core from the sources of the calling folder (those of this platform).
function(kestrova_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  kestrova_platform_sources(_sources ${ARG_SOURCES})
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY KESTROVA_CORE_LIBRARIES ${name})
endfunction()

if(KESTROVA_BUILD_FUZZ)
  # Coverage for the fuzzers reaches into the core libraries too. Undefined behaviour stops the run like
  # a crash does, instead of scrolling past in the log.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a GoogleTest executable and registers its tests with CTest.
function(kestrova_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  foreach(_source ${ARG_SOURCES})
    if(_source MATCHES "_windows_test\\.cpp$")
      set_source_files_properties(${_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kestrova_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # One test per executable: every start of the emulator (wine) costs a second or more.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()

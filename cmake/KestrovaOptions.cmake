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

# Adds a static library of the core from the sources of the calling folder.
function(kestrova_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kestrova_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # One test per executable: every start of the emulator (wine) costs a second or more.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()

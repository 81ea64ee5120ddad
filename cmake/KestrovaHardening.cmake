# The programs read audio files from anywhere: Release and RelWithDebInfo builds get the hardening that
# Debian's dpkg-buildflags gives (fortify, stack protector, format checks, relro), with bindnow and PIE,
# so that a plain "cmake -DCMAKE_BUILD_TYPE=Release" build and the packages made from it are hardened.
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(_kestrova_shipped "$<CONFIG:Release,RelWithDebInfo>")
add_compile_options("$<${_kestrova_shipped}:-fstack-protector-strong;-Wformat;-Werror=format-security>"
                    "$<${_kestrova_shipped}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>")
# Fortify needs the optimiser. A toolchain that asks for it already (CXXFLAGS from dpkg-buildflags, a
# compiler that defines it by itself) keeps its level, 3 included; else level 2.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS} -O2")
check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error none\n#endif\nint main() { return 0; }"
                          KESTROVA_TOOLCHAIN_FORTIFIES)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT KESTROVA_TOOLCHAIN_FORTIFIES)
  add_compile_options("$<${_kestrova_shipped}:-D_FORTIFY_SOURCE=2>")
endif()
add_link_options("$<${_kestrova_shipped}:LINKER:-z,relro;LINKER:-z,now>")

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
# Fortify needs the optimiser; the compiler may define it already (then it is left as it is).
add_compile_options("$<${_kestrova_shipped}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options("$<${_kestrova_shipped}:LINKER:-z,relro;LINKER:-z,now>")

# The zip of kestrova-cli.exe: statically linked, so the program and its README are all it holds.
set(CPACK_PACKAGE_NAME Kestrova)
set(CPACK_PACKAGE_VENDOR Kestrova)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kestrova-cli: send WAV files to a Yamaha A3000/A4000/A5000 sampler")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
include(CPack)

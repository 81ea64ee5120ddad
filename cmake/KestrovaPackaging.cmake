# Installed files besides the programs, and the Debian package (cpack -G DEB).
include(GNUInstallDirs)


if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# The udev rule goes where udev reads packaged rules: <prefix>/lib/udev/rules.d (not the multiarch LIBDIR).
install(FILES ${PROJECT_SOURCE_DIR}/res/udev/60-kestrova-sampler.rules DESTINATION lib/udev/rules.d)
if(KESTROVA_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/res/kestrova.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/res/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrova)

# Debian wants a compressed changelog, gzip without a time stamp so the package is reproducible.
find_program(GZIP_EXECUTABLE gzip)
configure_file(${PROJECT_SOURCE_DIR}/res/debian/changelog ${CMAKE_BINARY_DIR}/changelog @ONLY)
if(GZIP_EXECUTABLE)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                     COMMAND ${GZIP_EXECUTABLE} -9nkf ${CMAKE_BINARY_DIR}/changelog
                     DEPENDS ${CMAKE_BINARY_DIR}/changelog)
  add_custom_target(kestrova_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrova)
endif()

# Man pages from the programs' own --help, so they never disagree with it.
find_program(HELP2MAN_EXECUTABLE help2man)
if(HELP2MAN_EXECUTABLE AND GZIP_EXECUTABLE)
  set(_man_pages "")
  set(_man_programs kestrova-cli)
  if(KESTROVA_BUILD_GUI)
    list(APPEND _man_programs kestrova)
  endif()
  foreach(program ${_man_programs})
    if(program STREQUAL "kestrova")
      set(_name "send WAV samples to a Yamaha A3000/A4000/A5000 sampler over SCSI")
    else()
      set(_name "send WAV samples to a Yamaha A3000/A4000/A5000 sampler from the command line")
    endif()
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/man/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${HELP2MAN_EXECUTABLE} --no-info --no-discard-stderr
              --section=1 --name=${_name} --output=${CMAKE_BINARY_DIR}/man/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${GZIP_EXECUTABLE} -9nf ${CMAKE_BINARY_DIR}/man/${program}.1
      DEPENDS ${program}
      VERBATIM)
    list(APPEND _man_pages ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  endforeach()
  add_custom_target(kestrova_man_pages ALL DEPENDS ${_man_pages})
  install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "The Kestrova developers")
set(CPACK_PACKAGE_CONTACT "Kestrova developers <kestrova@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sample transfer to Yamaha A3000/A4000/A5000 samplers over SCSI")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kestrova_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/kestrova/kestrova")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kestrova sends batches of WAV files to a Yamaha A3000, A4000 or A5000
hardware sampler on a SCSI adapter of the computer, speaking SMDI. It
comes as a desktop program and as kestrova-cli for scripts, with a setup
check (kestrova-cli doctor) and a udev rule that lets the group audio
reach the sampler.")
set(CPACK_GENERATOR DEB)
include(CPack)

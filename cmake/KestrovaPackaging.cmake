# Installed files besides the programs, and the two Debian packages (cpack -G DEB): kestrova-cli (the
# component cli, no Qt) and kestrova (the component gui, the desktop program, which depends on it).
include(GNUInstallDirs)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(KESTROVA_MAINTAINER "The Kestrova developers <kestrova@users.noreply.github.com>"
    CACHE STRING "The Maintainer of the Debian packages and their changelog")

# The udev rule goes where udev reads packaged rules: <prefix>/lib/udev/rules.d (not the multiarch LIBDIR).
# doctor names the same path (KESTROVA_UDEV_RULE in src/scsi).
install(FILES ${PROJECT_SOURCE_DIR}/res/udev/60-kestrova-sampler.rules DESTINATION lib/udev/rules.d COMPONENT cli)
# The JSON documents' schema, for scripts (kestrova-cli(1) names it).
install(FILES ${PROJECT_SOURCE_DIR}/res/schema/kestrova-cli.schema.json DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/kestrova
        COMPONENT cli)
if(KESTROVA_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/res/io.github.kestrova.Kestrova.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT gui)
endif()

# Debian wants a copyright file and a compressed changelog in each package's doc folder, gzip without a
# time stamp so that the package is reproducible.
find_program(GZIP_EXECUTABLE gzip)
configure_file(${PROJECT_SOURCE_DIR}/res/debian/changelog ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(_doc_packages "cli|kestrova-cli")
if(KESTROVA_BUILD_GUI)
  list(APPEND _doc_packages "gui|kestrova")
endif()
foreach(pair ${_doc_packages})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 _component)
  list(GET pair 1 _package)
  install(FILES ${PROJECT_SOURCE_DIR}/res/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}
          COMPONENT ${_component})
  if(GZIP_EXECUTABLE)
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}
            COMPONENT ${_component})
  endif()
endforeach()
if(GZIP_EXECUTABLE)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                     COMMAND ${GZIP_EXECUTABLE} -9nkf ${CMAKE_BINARY_DIR}/changelog
                     DEPENDS ${CMAKE_BINARY_DIR}/changelog)
  add_custom_target(kestrova_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
endif()

# kestrova-cli(1) and the shell completions come from the CLI's own command table (hidden commands
# manpage and completions), so that they never disagree with --help.
set(_generated ${CMAKE_BINARY_DIR}/generated)
set(_cli_files "")
if(GZIP_EXECUTABLE)
  add_custom_command(
    OUTPUT ${_generated}/kestrova-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated}
    COMMAND $<TARGET_FILE:kestrova-cli> manpage > ${_generated}/kestrova-cli.1
    COMMAND ${GZIP_EXECUTABLE} -9nf ${_generated}/kestrova-cli.1
    DEPENDS kestrova-cli)
  list(APPEND _cli_files ${_generated}/kestrova-cli.1.gz)
  install(FILES ${_generated}/kestrova-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
endif()
# Where each shell looks for completions: below /usr the folders of packaged programs, below another prefix
# (/usr/local) the ones zsh and fish read for that prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(_zsh_dir ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
else()
  set(_zsh_dir ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions)
endif()
foreach(entry "bash|kestrova-cli|${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions"
              "zsh|_kestrova-cli|${_zsh_dir}"
              "fish|kestrova-cli.fish|${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 _shell)
  list(GET entry 1 _file)
  list(GET entry 2 _dir)
  add_custom_command(
    OUTPUT ${_generated}/${_shell}/${_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated}/${_shell}
    COMMAND $<TARGET_FILE:kestrova-cli> completions ${_shell} > ${_generated}/${_shell}/${_file}
    DEPENDS kestrova-cli)
  list(APPEND _cli_files ${_generated}/${_shell}/${_file})
  install(FILES ${_generated}/${_shell}/${_file} DESTINATION ${_dir} COMPONENT cli)
endforeach()
add_custom_target(kestrova_cli_files ALL DEPENDS ${_cli_files})

# kestrova(1) from the desktop program's --help, which it answers without a display. Standard error is
# left out: a warning there must not become the page.
find_program(HELP2MAN_EXECUTABLE help2man)
if(KESTROVA_BUILD_GUI AND HELP2MAN_EXECUTABLE AND GZIP_EXECUTABLE)
  add_custom_command(
    OUTPUT ${_generated}/kestrova.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated}
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --section=1 --version-string=${PROJECT_VERSION}
            "--name=send WAV samples to a Yamaha A3000/A4000/A5000 sampler over SCSI"
            --output=${_generated}/kestrova.1 $<TARGET_FILE:kestrova>
    COMMAND ${GZIP_EXECUTABLE} -9nf ${_generated}/kestrova.1
    DEPENDS kestrova
    VERBATIM)
  add_custom_target(kestrova_man_page ALL DEPENDS ${_generated}/kestrova.1.gz)
  install(FILES ${_generated}/kestrova.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
elseif(KESTROVA_BUILD_GUI)
  message(STATUS "help2man not found: kestrova(1) is not made (apt-get install help2man)")
endif()

# A source build removes what it installed with: cmake --build build --target uninstall
if(NOT TARGET uninstall)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/KestrovaUninstall.cmake
    COMMENT "Removing the files listed in install_manifest.txt")
endif()

set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "The Kestrova developers")
set(CPACK_PACKAGE_CONTACT "${KESTROVA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# A Debian package installs below /usr, whatever prefix the build was configured with (doctor looks for the
# udev rule there in a build for /usr; scripts/package.sh configures one).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(KESTROVA_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kestrova-cli_<version>_amd64.deb, kestrova_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SOURCE kestrova)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/kestrova/kestrova")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME kestrova-cli)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "send WAV samples to a Yamaha A3000/A4000/A5000 sampler from scripts
kestrova-cli sends batches of WAV files to a Yamaha A3000, A4000 or A5000
hardware sampler on a SCSI adapter of the computer, speaking SMDI, and
manages the samples the sampler holds (list, receive, rename, delete). It
checks the setup (kestrova-cli doctor), prints JSON for scripts, and comes
with a udev rule that gives the user at the seat and the group audio
access to the sampler, and with completions for bash, zsh and fish.")
# A sampler connected before the install gets its access from the new rule at once, not at the next plug.
configure_file(${PROJECT_SOURCE_DIR}/res/debian/postinst ${CMAKE_BINARY_DIR}/debian-cli/postinst COPYONLY)
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian-cli/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME kestrova)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION sound)
# The icons and pictures are SVG: without the plugin the window has none, and --as-needed hides the
# library from the shared library dependencies.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "kestrova-cli (= ${PROJECT_VERSION}), libqt6svg6")
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "send WAV samples to a Yamaha A3000/A4000/A5000 sampler over SCSI
Kestrova is the desktop program for sending batches of WAV files to a
Yamaha A3000, A4000 or A5000 hardware sampler on a SCSI adapter, speaking
SMDI: it finds the sampler, lets you name the samples, set root keys and
fine tune (also from the detected pitch) and lay out key ranges.")
include(CPack)

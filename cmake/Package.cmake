# What `cmake --install` puts on a Linux desktop, and the Debian package made from it by
# `cpack -G DEB` (scripts/build-deb.sh). The desktop files are named by the application id
# (MORLAINE_APP_ID, in the top CMakeLists.txt); the program itself is bin/morlaine.
include(GNUInstallDirs)

set(data_dir ${PROJECT_SOURCE_DIR}/data)

install(TARGETS morlaine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data_dir}/${MORLAINE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_dir}/${MORLAINE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${data_dir}/${MORLAINE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go compressed and without a time stamp, as Debian
# wants them; a packaged program's changelog is changelog.Debian.
find_program(MORLAINE_GZIP gzip REQUIRED)
set(man_gz ${CMAKE_CURRENT_BINARY_DIR}/morlaine.1.gz)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${man_gz}
                   COMMAND ${MORLAINE_GZIP} -9nc ${data_dir}/morlaine.1 > ${man_gz}
                   DEPENDS ${data_dir}/morlaine.1 VERBATIM)
add_custom_command(OUTPUT ${changelog_gz}
                   COMMAND ${MORLAINE_GZIP} -9nc ${data_dir}/changelog > ${changelog_gz}
                   DEPENDS ${data_dir}/changelog VERBATIM)
add_custom_target(morlaine_docs ALL DEPENDS ${man_gz} ${changelog_gz})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${changelog_gz} ${data_dir}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morlaine)

# The Debian package. Library dependencies come from dpkg-shlibdeps on the program; the
# Mesa drivers it needs at run time are loaded, not linked, so they are named here.
set(CPACK_PACKAGE_NAME morlaine)
set(CPACK_PACKAGE_VENDOR "The Morlaine developers")
# Debian wants a maintainer with a mail address, and the project has none to give: the
# one who builds the package names themself as Debian's tools do (DEBFULLNAME, DEBEMAIL);
# otherwise the address is in the .invalid domain, which by its name reaches no one.
set(morlaine_maintainer "The Morlaine developers <nobody@morlaine.invalid>")
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(morlaine_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(morlaine_maintainer "$ENV{DEBEMAIL}")
  endif()
endif()
set(MORLAINE_PACKAGE_MAINTAINER "${morlaine_maintainer}" CACHE STRING
    "The Debian package's maintainer, name and mail address")
set(CPACK_PACKAGE_CONTACT "${MORLAINE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw z = F(x,y) as a 3-D surface and turn it with the mouse")
set(CPACK_PACKAGE_DESCRIPTION
    "Morlaine draws a real function of two variables, typed as a formula, as a
surface in an OpenGL view. The ranges of x and y, the grid density, the z
clamp and scale and eight free parameters are set in number fields, which
can also be dragged with the mouse; the surface turns and zooms by dragging
over the view.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglx-mesa0, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_GENERATOR DEB)
include(CPack)

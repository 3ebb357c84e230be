# The Debian package, built by `make package` (cpack's DEB generator): the programs, the manual
# pages, the desktop entry, icons and metainfo, and the copyright file and changelog Debian asks
# for. Library dependencies are read from the binaries (dpkg-shlibdeps); the Wayland platform
# plugin and the print system's library are added, since the toolkit loads the one and printing
# the other at run time and no binary names them.
set(ORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orvane)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog
            > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    VERBATIM
)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
              ${CMAKE_SOURCE_DIR}/packaging/README.Debian
        DESTINATION ${ORVANE_DOC_DIR})
# lintian's notes that do not apply, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orvane)
# The compiler's notes (.comment, .note), which a stripped program does not need, go as dh_strip
# takes them off; the strip itself comes after (CPACK_STRIP_FILES).
install(CODE [[
    foreach(program orvane orvane-db)
        set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}")
        if(EXISTS "${file}")
            execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note
                                    "${file}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrow <kestrow@kestrow.example>")
set(CPACK_PACKAGE_VENDOR "Kestrow")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for a database of game walkthroughs")
# The extended description under the summary; cpack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvane '97 shows the walkthroughs, called solves, of a database of two
collections (titles A to K, titles L to Z). It lists the titles of both
collections, searches them by a word, and opens a solve in a viewer, where
its text can be found and printed.

The package holds a made-up sample database of 722 invented titles, which the
program opens from the menu. To use a database of one's own, copy its db
folder to ~/.local/share/orvane/ or start the program with -d DIR; see
README.Debian.

The package also holds orvane-db, which packs, unpacks, lists, shows and
searches (grep) the solves of the database.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out for the metrics of the Liberation fonts: without them texts are cut.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, libcups2, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR})
include(CPack)

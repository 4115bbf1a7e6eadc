# The Debian package (scripts/package): the program, its desktop entry and icon, a sample
# settings file, and the schema and upgrade scripts an installation's database needs.
install(FILES packaging/orvan.desktop DESTINATION share/applications)
install(FILES packaging/orvan.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES packaging/orvan.ini.sample README.md DESTINATION share/orvan)
install(DIRECTORY db/schema db/upgrade DESTINATION share/orvan/db)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvan)
set(CPACK_PACKAGE_VENDOR "ORVAN")
set(CPACK_PACKAGE_CONTACT "ORVAN <soporte@orvan.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Desktop client for master data, costs, stock, production and laboratory")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvan)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the program links (Qt, MariaDB client, curl, xlsxwriter) become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

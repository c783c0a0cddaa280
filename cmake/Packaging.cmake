# `cpack -G DEB` in a build folder: one Debian package with the programs that were built
# (vodozor, vodozor-server, vodozor-cli), installed under /usr, its dependencies found by
# dpkg-shlibdeps from the libraries the programs link.
install(FILES examples/air-40m-20min.json DESTINATION share/vodozor/examples)
# The built interface, for a vodozor-server that serves browsers (`--serve-ui /usr/share/vodozor/ui`).
if(EXISTS ${PROJECT_SOURCE_DIR}/ui/dist/index.html)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/ui/dist/ DESTINATION share/vodozor/ui)
endif()

set(CPACK_PACKAGE_NAME vodozor)
set(CPACK_PACKAGE_VENDOR "Vodozor")
set(CPACK_PACKAGE_CONTACT "Vodozor maintainers <maintainers@vodozor.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Decompression dive planner, gas calculators and account service")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Plans decompression dives (Buhlmann ZH-L16C with gradient factors), computes gases and blends. "
    "Contains the desktop program vodozor, the account service vodozor-server (an example systemd "
    "unit is in /usr/share/vodozor/examples) and the command-line planner vodozor-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vodozor.app")
set(CPACK_GENERATOR DEB)
include(CPack)

# A .deb with its run-time dependencies declared: the shared libraries through dpkg-shlibdeps,
# and what the program needs beyond them by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${VELTRANE_ORIGINAL_FILENAME}")
set(CPACK_PACKAGE_VERSION "${VELTRANE_PRODUCT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VELTRANE_COMPANY_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELTRANE_PRODUCT_NAME}: free call-back telephone calls")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELTRANE_COMPANY_NAME} <packages@veltrane.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-arphic-gbsn00lp, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)

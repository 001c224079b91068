# The program's identity, kept in one place: the version record's keys and the application id.
set(VELTRANE_COMPANY_NAME "Veltrane综合社区")
set(VELTRANE_PRODUCT_NAME "Veltrane免费网络电话")
set(VELTRANE_PRODUCT_VERSION "1.00")
# The executable, and so the command, the desktop entry's Exec and the .deb's name.
set(VELTRANE_ORIGINAL_FILENAME "veltrane-phone")
# The record's InternalName and FileVersion repeat ProductName and ProductVersion, and a Linux
# desktop has no place of its own for them.
set(VELTRANE_APPLICATION_ID "net.veltrane.Phone")
set(VELTRANE_ICON_RESOURCE_PATH "/net/veltrane/Phone/icons")

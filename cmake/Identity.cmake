# The program's identity, kept in one place: the version record's keys and the application id.
set(VELTRANE_COMPANY_NAME "Veltrane综合社区")
set(VELTRANE_PRODUCT_NAME "Veltrane免费网络电话")
set(VELTRANE_INTERNAL_NAME "Veltrane免费网络电话")
set(VELTRANE_ORIGINAL_FILENAME "veltrane-phone")
set(VELTRANE_FILE_VERSION "1.00")
set(VELTRANE_PRODUCT_VERSION "1.00")
set(VELTRANE_APPLICATION_ID "net.veltrane.Phone")

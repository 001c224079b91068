include("${CMAKE_CURRENT_LIST_DIR}/SettingsCheck.cmake")

# A program that shows the strip finds the guard module of its web processes beside it, in the
# build tree as once installed.
function(veltrane_beside_guard_module target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}")
endfunction()

# Builds the program's executable with the given settings baked into its generated header.
function(veltrane_add_program target)
  # PARSE_ARGV keeps each value whole, even one with an unmatched "[".
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SERVICE_BASE_ADDRESS;START_PAGE_ADDRESS;COMMUNITY_SITE_ADDRESS;BROWSER_PROGRAM_PATH" "")
  veltrane_check_settings(SERVICE_BASE_ADDRESS "${ARG_SERVICE_BASE_ADDRESS}"
                          START_PAGE_ADDRESS "${ARG_START_PAGE_ADDRESS}"
                          COMMUNITY_SITE_ADDRESS "${ARG_COMMUNITY_SITE_ADDRESS}"
                          BROWSER_PROGRAM_PATH "${ARG_BROWSER_PROGRAM_PATH}")
  set(VELTRANE_SERVICE_BASE_ADDRESS "${ARG_SERVICE_BASE_ADDRESS}")
  set(VELTRANE_START_PAGE_ADDRESS "${ARG_START_PAGE_ADDRESS}")
  set(VELTRANE_COMMUNITY_SITE_ADDRESS "${ARG_COMMUNITY_SITE_ADDRESS}")
  set(VELTRANE_BROWSER_PROGRAM_PATH "${ARG_BROWSER_PROGRAM_PATH}")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}-settings")
  configure_file("${PROJECT_SOURCE_DIR}/src/app/build_settings.hpp.in"
                 "${generated}/app/build_settings.hpp" @ONLY)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/src/app/main.cpp")
  veltrane_beside_guard_module(${target})
  target_include_directories(${target} PRIVATE "${generated}")
  # Linked whole: the icon resources register themselves when the program loads.
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:veltrane_icons>)
  target_link_libraries(${target} PRIVATE veltrane_app)
endfunction()

# Refuses at configure time the build-time settings that cannot work, so that a packager learns
# of a mistyped address from CMake rather than from a program that fails on the user's desktop,
# and warns of a service that would be sent the password in the clear.
include_guard(GLOBAL)

# What no host can hold: the URL standard's forbidden domain code points. A Unicode host (IDN)
# passes byte for byte.
set(_veltrane_forbidden_in_host "[] #%/:<>?@[\\^|")
foreach(code RANGE 1 31)
  string(ASCII ${code} control)
  string(APPEND _veltrane_forbidden_in_host "${control}")
endforeach()
string(ASCII 127 control)
string(APPEND _veltrane_forbidden_in_host "${control}]")

function(_veltrane_refuse setting value problem)
  message(FATAL_ERROR "${setting} is \"${value}\", ${problem}")
endfunction()

# Checks an http(s) address; a SERVICE takes nothing after host[:port], as the program appends
# its own path and query to it.
function(_veltrane_check_address setting value kind)
  if(NOT value MATCHES "^([Hh][Tt][Tt][Pp][Ss]?)://([^/?#]*)(.*)$")
    _veltrane_refuse(${setting} "${value}" "which does not start with http:// or https://.")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" scheme)
  set(authority "${CMAKE_MATCH_2}")
  set(rest "${CMAKE_MATCH_3}")
  if(authority MATCHES "@")
    # The user name and password stay out of the build's log.
    string(REGEX REPLACE "://[^/?#]*@" "://***@" shown "${value}")
    _veltrane_refuse(${setting} "${shown}"
      "which puts a user name before the host (user@host): the program sends none, so give the host alone.")
  endif()
  if(authority MATCHES "^\\[([^]]*)\\](.*)$")
    set(host "${CMAKE_MATCH_1}")
    set(port "${CMAKE_MATCH_2}")
    if(NOT host MATCHES "^[0-9A-Fa-f.]*:[0-9A-Fa-f.]*:[0-9A-Fa-f:.]*$")
      _veltrane_refuse(${setting} "${value}" "which has no IPv6 address between its brackets.")
    endif()
  elseif(authority MATCHES "^([^:]*)(.*)$")  # host[:port], always
    set(host "${CMAKE_MATCH_1}")
    set(port "${CMAKE_MATCH_2}")
    if(host STREQUAL "")
      _veltrane_refuse(${setting} "${value}" "which has no host after the scheme.")
    endif()
    if(host MATCHES "${_veltrane_forbidden_in_host}")
      _veltrane_refuse(${setting} "${value}"
        "whose host \"${host}\" holds a character that no host can hold: a space, a control character, or one of # % / : < > ? @ [ \\ ] ^ |.")
    endif()
    # A host of digits and dots alone is read as an IPv4 address, whatever else was meant.
    set(octet "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])")
    if(host MATCHES "^[0-9.]+$" AND NOT host MATCHES "^${octet}\\.${octet}\\.${octet}\\.${octet}$")
      _veltrane_refuse(${setting} "${value}"
        "whose host is not an IPv4 address: that is four numbers from 0 to 255, as in 192.0.2.10.")
    endif()
  endif()
  string(REGEX REPLACE "^:" "" number "${port}")
  if(NOT port STREQUAL "" AND (NOT port MATCHES "^:[0-9]+$" OR number LESS 1 OR number GREATER 65535))
    _veltrane_refuse(${setting} "${value}"
      "whose \"${port}\" after the host is not a port: a colon and a number from 1 to 65535.")
  endif()
  if(kind STREQUAL "SERVICE" AND NOT rest STREQUAL "")
    _veltrane_refuse(${setting} "${value}"
      "which has \"${rest}\" after the host and port: the program appends /phone/?op=... itself, so give only the scheme, the host and a port if any, with no trailing slash.")
  endif()
  # Names under .test and .invalid are kept for tests (RFC 6761): no real service has one.
  string(TOLOWER "${host}" host)
  if(kind STREQUAL "SERVICE" AND scheme STREQUAL "http"
     AND NOT host MATCHES "^(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|::1)$|\\.(test|invalid)\\.?$")
    message(WARNING "${setting} is \"${value}\": the program sends the password and the call's "
      "numbers to that service over the network unencrypted, where anyone on the way can read "
      "them. Use https:// for a real service.")
  endif()
endfunction()

# Checks the four settings that one build of the program is made with.
function(veltrane_check_settings)
  cmake_parse_arguments(PARSE_ARGV 0 ARG ""
    "SERVICE_BASE_ADDRESS;START_PAGE_ADDRESS;COMMUNITY_SITE_ADDRESS;BROWSER_PROGRAM_PATH" "")
  _veltrane_check_address(VELTRANE_SERVICE_BASE_ADDRESS "${ARG_SERVICE_BASE_ADDRESS}" SERVICE)
  _veltrane_check_address(VELTRANE_START_PAGE_ADDRESS "${ARG_START_PAGE_ADDRESS}" PAGE)
  _veltrane_check_address(VELTRANE_COMMUNITY_SITE_ADDRESS "${ARG_COMMUNITY_SITE_ADDRESS}" PAGE)
  # Not if(IS_ABSOLUTE), which takes ~/... too: the program starts the path without a shell.
  if(NOT ARG_BROWSER_PROGRAM_PATH MATCHES "^/")
    _veltrane_refuse(VELTRANE_BROWSER_PROGRAM_PATH "${ARG_BROWSER_PROGRAM_PATH}"
      "which is not a full path: the program starts it without a shell and without searching PATH, so give one that starts with /.")
  endif()
endfunction()

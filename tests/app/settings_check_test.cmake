# The configure-time check of the four build-time settings: which values it takes, which it
# refuses with a message that names the setting, the value and what is wrong, and when it warns
# of a service in the clear. Each case varies one setting from the defaults and runs in a cmake -P
# of its own, since a refusal ends the process. What the program does with the settings is left
# to the program's tests.
#
#   cmake -DSOURCE_DIR=<tree> -P settings_check_test.cmake               every case
#   cmake -DSOURCE_DIR=<tree> -DCASE=<n> -P settings_check_test.cmake    case n alone
cmake_minimum_required(VERSION 3.25)

set(cases 0)
# expect(<takes|warns|refuses> <setting> <value> [<what the refusal says> [<the value as shown>]])
function(expect outcome setting value)
  math(EXPR n "${cases} + 1")
  set(cases ${n} PARENT_SCOPE)
  set(shown "${value}")
  if(ARGC GREATER 4)
    set(shown "${ARGV4}")
  endif()
  foreach(field outcome setting value shown)
    set(case_${n}_${field} "${${field}}" PARENT_SCOPE)
  endforeach()
  set(case_${n}_reason "${ARGV3}" PARENT_SCOPE)
endfunction()

string(ASCII 9 tab)
string(ASCII 1 start_of_heading)
string(ASCII 127 delete)

# The defaults, and what a packager may give.
expect(takes SERVICE_BASE_ADDRESS "http://127.0.0.1:8470")
expect(takes SERVICE_BASE_ADDRESS "https://phone.example.net:8443")
expect(takes SERVICE_BASE_ADDRESS "HTTPS://Phone.Example.NET")
expect(takes SERVICE_BASE_ADDRESS "https://电话.中国")
expect(takes SERVICE_BASE_ADDRESS "https://xn--fiq228c.xn--fiqs8s")
expect(takes SERVICE_BASE_ADDRESS "https://192.0.2.10:65535")
expect(takes SERVICE_BASE_ADDRESS "https://[2001:db8::1]:1")
expect(takes SERVICE_BASE_ADDRESS "http://[::1]:8470")
expect(takes SERVICE_BASE_ADDRESS "http://LocalHost:8470")
expect(takes SERVICE_BASE_ADDRESS "http://127.254.0.1")
expect(takes SERVICE_BASE_ADDRESS "http://veltrane-service.invalid:8471")
expect(takes SERVICE_BASE_ADDRESS "http://电话.test:8471")
expect(takes START_PAGE_ADDRESS "https://www.example.net/announce.html?lang=zh_CN&v=2")
expect(takes START_PAGE_ADDRESS "http://www.example.net/announce.html#today")
expect(takes COMMUNITY_SITE_ADDRESS "http://电话.test:8471/社区/")
expect(takes BROWSER_PROGRAM_PATH "/opt/browser wrapper/open")

# In the clear to a host that is neither this machine nor one kept for tests.
expect(warns SERVICE_BASE_ADDRESS "http://phone.example.net")
expect(warns SERVICE_BASE_ADDRESS "http://电话.中国:8471")
expect(warns SERVICE_BASE_ADDRESS "http://phone.test.example.net")
expect(warns SERVICE_BASE_ADDRESS "http://xn--fiq228c.xn--fiqs8s")
expect(warns SERVICE_BASE_ADDRESS "http://128.0.0.1:8470")
expect(warns SERVICE_BASE_ADDRESS "http://localhost.example.net")
expect(warns SERVICE_BASE_ADDRESS "http://[2001:db8::1]:8470")

# Neither http:// nor https://.
expect(refuses SERVICE_BASE_ADDRESS "ftp://phone.example.net" "http:// or https://")
expect(refuses SERVICE_BASE_ADDRESS "phone.example.net" "http:// or https://")
expect(refuses SERVICE_BASE_ADDRESS "http:/phone.example.net" "http:// or https://")
expect(refuses START_PAGE_ADDRESS "file:///usr/share/announce.html" "http:// or https://")
expect(refuses COMMUNITY_SITE_ADDRESS "" "http:// or https://")
# No host, or one that no host can be.
expect(refuses SERVICE_BASE_ADDRESS "http://" "no host after")
expect(refuses SERVICE_BASE_ADDRESS "http://:8080" "no host after")
expect(refuses START_PAGE_ADDRESS "https:///announce" "no host after")
expect(refuses SERVICE_BASE_ADDRESS "http://phone example.net" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://phone.example.net\\x" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://phone${tab}example.net" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://phone${start_of_heading}.example.net" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://phone${delete}.example.net" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://phone%2eexample.net" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://[::1:8470" "no host can hold")
expect(refuses COMMUNITY_SITE_ADDRESS "http://www.example .net/" "no host can hold")
expect(refuses SERVICE_BASE_ADDRESS "http://[phone]:8470" "no IPv6 address")
expect(refuses SERVICE_BASE_ADDRESS "http://192.168.1.300" "not an IPv4 address")
expect(refuses SERVICE_BASE_ADDRESS "http://127.1" "not an IPv4 address")
# A user name and password, which stay out of the message.
expect(refuses SERVICE_BASE_ADDRESS "https://caller:s3cret@phone.example.net" "user name"
       "https://***@phone.example.net")
expect(refuses START_PAGE_ADDRESS "https://caller@www.example.net/announce" "user name"
       "https://***@www.example.net/announce")
# Ports.
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net:0" "port")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net:65536" "port")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net:99999999999999999999" "port")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net:" "port")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net:84a" "port")
expect(refuses SERVICE_BASE_ADDRESS "https://p:80p" "port")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net:-1" "port")
expect(refuses SERVICE_BASE_ADDRESS "http://[::1]8470" "port")
expect(refuses START_PAGE_ADDRESS "https://www.example.net:http/announce" "port")
# Anything after the service's host and port, to which the program appends its own.
expect(refuses SERVICE_BASE_ADDRESS "http://127.0.0.1:8470/" "after the host")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net/phone" "after the host")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net?op=reg" "after the host")
expect(refuses SERVICE_BASE_ADDRESS "https://phone.example.net#top" "after the host")
# A browser that is not a full path.
expect(refuses BROWSER_PROGRAM_PATH "xdg-open" "full path")
expect(refuses BROWSER_PROGRAM_PATH "~/bin/browser" "full path")
expect(refuses BROWSER_PROGRAM_PATH "./browser" "full path")
expect(refuses BROWSER_PROGRAM_PATH "" "full path")

if(DEFINED CASE)
  include("${SOURCE_DIR}/cmake/SettingsCheck.cmake")
  set(SERVICE_BASE_ADDRESS "http://127.0.0.1:8470")
  set(START_PAGE_ADDRESS "http://127.0.0.1:8470/announce")
  set(COMMUNITY_SITE_ADDRESS "http://127.0.0.1:8470/")
  set(BROWSER_PROGRAM_PATH "/usr/bin/xdg-open")
  set(${case_${CASE}_setting} "${case_${CASE}_value}")
  veltrane_check_settings(SERVICE_BASE_ADDRESS "${SERVICE_BASE_ADDRESS}"
                          START_PAGE_ADDRESS "${START_PAGE_ADDRESS}"
                          COMMUNITY_SITE_ADDRESS "${COMMUNITY_SITE_ADDRESS}"
                          BROWSER_PROGRAM_PATH "${BROWSER_PROGRAM_PATH}")
  return()
endif()

# CMake wraps its messages; compared with white space folded.
function(fold text out)
  string(REGEX REPLACE "[ ${tab}\n]+" " " folded "${text}")
  set(${out} "${folded}" PARENT_SCOPE)
endfunction()

# require(<case> <what went wrong> <condition>...)
function(require case what)
  if(NOT (${ARGN}))
    string(APPEND failures "\ncase ${case} (${case_${case}_setting} = \"${case_${case}_value}\"): "
                           "expected it ${case_${case}_outcome}, but ${what}:\n${output}")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

set(failures "")
foreach(n RANGE 1 ${cases})
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DCASE=${n}"
                          -P "${CMAKE_CURRENT_LIST_FILE}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  fold("${output}" folded)
  fold("\"${case_${n}_shown}\"" shown)
  string(FIND "${folded}" "CMake Warning" warning)
  string(FIND "${folded}" "VELTRANE_${case_${n}_setting} is ${shown}" named)
  set(outcome "${case_${n}_outcome}")
  if(outcome STREQUAL "takes")
    require(${n} "it did not take it quietly" status EQUAL 0 AND warning EQUAL -1)
  elseif(outcome STREQUAL "warns")
    string(FIND "${folded}" "unencrypted" unencrypted)
    string(FIND "${folded}" "Use https:// for a real service" advice)
    require(${n} "it did not take it with a warning that names the setting, the value and the fix"
            status EQUAL 0 AND NOT warning EQUAL -1 AND NOT named EQUAL -1
            AND NOT unencrypted EQUAL -1 AND NOT advice EQUAL -1)
  else()
    fold("${case_${n}_reason}" reason)
    string(FIND "${folded}" "${reason}" reason_given)
    require(${n} "it did not fail with a message that names the setting, the value and \"${reason}\""
            NOT status EQUAL 0 AND NOT named EQUAL -1 AND NOT reason_given EQUAL -1)
  endif()
  # A password given in the address never reaches the build's log.
  if(case_${n}_value MATCHES "://[^/@]*:([^/@]*)@")
    string(FIND "${output}" "${CMAKE_MATCH_1}" password)
    require(${n} "the message shows the password" password EQUAL -1)
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${cases} cases as expected")

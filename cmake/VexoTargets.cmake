# Shared target helpers: warnings, sanitizers and the rule that driver code sees only
# platform/include (never the host platform).

set(VEXO_WARNINGS -Wall -Wextra -Wshadow=local -Wno-unused-parameter -Wno-missing-field-initializers)

if(VEXO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VEXO_FUZZ)
  # Coverage instrumentation for the whole tree; only the fuzz executables link the fuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set_property(GLOBAL PROPERTY VEXO_DRIVER_TARGETS "")

# The driver is one image, so its subsystems build into one static library, vexo_driver: their
# routines call one another freely (the hook table names routines of every subsystem).
# vexo_driver_part(NAME SOURCES... [LIBS ...]) adds a folder's sources and makes NAME an alias
# for the library, so targets can say which part they use.
function(vexo_driver_part name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  target_sources(vexo_driver PRIVATE ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(vexo_driver PUBLIC ${A_LIBS})
  endif()
  add_library(${name} ALIAS vexo_driver)
endfunction()

# vexo_driver_library(NAME SOURCES... [LIBS ...])
# A stand-alone library of driver code (shared helpers the host tools use too): it may use
# platform/include, gfx and the standard library only.
function(vexo_driver_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VEXO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vexo_uefi ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY VEXO_DRIVER_TARGETS ${name})
endfunction()

# vexo_host_library(NAME SOURCES... [LIBS ...])
function(vexo_host_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VEXO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform/host ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vexo_uefi ${A_LIBS})
endfunction()

# Fails the configure step when a driver library can see the host platform, directly or
# through a library it links.
function(vexo_check_driver_isolation)
  get_property(targets GLOBAL PROPERTY VEXO_DRIVER_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(libs ${t} LINK_LIBRARIES)
    foreach(l IN LISTS libs)
      if(l MATCHES "^vexo_host" OR l STREQUAL "vexo_platform")
        message(FATAL_ERROR "driver library ${t} links the host platform (${l})")
      endif()
    endforeach()
    get_target_property(dirs ${t} INCLUDE_DIRECTORIES)
    foreach(d IN LISTS dirs)
      if(d MATCHES "platform/host")
        message(FATAL_ERROR "driver library ${t} sees the host platform headers (${d})")
      endif()
    endforeach()
  endforeach()
endfunction()

# vexo_add_gtest(NAME SOURCES... LIBS ...): one GoogleTest executable, one CTest entry.
function(vexo_add_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  # A suite whose sources are still being written is left out of a local build with a warning
  # (several people work in one tree); under CI a missing file is an error.
  foreach(src IN LISTS A_SOURCES)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "test ${name}: missing source ${src}")
      endif()
      message(WARNING "test ${name} left out: missing source ${src}")
      return()
    endif()
  endforeach()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VEXO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/platform/host ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1;VEXO_SOURCE_DIR=${PROJECT_SOURCE_DIR};VEXO_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# vexo_add_fuzzer(NAME SOURCES... LIBS ...): a libFuzzer target, built only with VEXO_FUZZ.
function(vexo_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VEXO_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/platform/host ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY VEXO_FUZZ_TARGETS ${name})
endfunction()

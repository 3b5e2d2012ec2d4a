# Build helpers shared by every directory.
#
# Native code (no windows.h) is built by CMake's own g++ as static libraries.
# Each library exists twice when TARVO_SANITIZE is on: NAME (plain, linked into
# the Winelib program) and NAME_san (ASan/UBSan, linked into native tests).
#
# Win32 code is compiled by wineg++ through custom commands, because one CMake
# project has one C++ compiler.

find_package(PkgConfig REQUIRED)
pkg_check_modules(NETSNMP REQUIRED IMPORTED_TARGET netsnmp)
pkg_check_modules(NETSNMPAGENT REQUIRED IMPORTED_TARGET netsnmp-agent)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(TARVO_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(TARVO_WARN_FLAGS -Wall -Wextra -Wno-unused-parameter -Wformat=2 -Wno-format-nonliteral)

# tarvo_add_library(NAME SOURCES a.cpp ... [DEPS lib ...] [PUBLIC_LIBS target ...])
#   DEPS are other tarvo libraries (their _san variant is used for NAME_san);
#   PUBLIC_LIBS are outside libraries (net-snmp, OpenSSL ...).
function(tarvo_add_library NAME)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_LIBS" ${ARGN})
  add_library(${NAME} STATIC ${A_SOURCES})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${NAME} PRIVATE ${TARVO_WARN_FLAGS})
  set_target_properties(${NAME} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${NAME} PUBLIC ${A_DEPS} ${A_PUBLIC_LIBS})
  if(TARVO_SANITIZE)
    add_library(${NAME}_san STATIC ${A_SOURCES})
    target_include_directories(${NAME}_san PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${NAME}_san PRIVATE ${TARVO_WARN_FLAGS} ${TARVO_SAN_FLAGS})
    target_link_options(${NAME}_san PUBLIC ${TARVO_SAN_FLAGS})
    set(san_deps)
    foreach(d ${A_DEPS})
      list(APPEND san_deps ${d}_san)
    endforeach()
    target_link_libraries(${NAME}_san PUBLIC ${san_deps} ${A_PUBLIC_LIBS})
  endif()
endfunction()

# tarvo_add_aggregate(NAME DEPS lib ...)
#   An interface library standing for all of DEPS (and NAME_san for their
#   sanitizer variants).
function(tarvo_add_aggregate NAME)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(${NAME} INTERFACE)
  target_link_libraries(${NAME} INTERFACE ${A_DEPS})
  if(TARVO_SANITIZE)
    add_library(${NAME}_san INTERFACE)
    set(san_deps)
    foreach(d ${A_DEPS})
      list(APPEND san_deps ${d}_san)
    endforeach()
    target_link_libraries(${NAME}_san INTERFACE ${san_deps})
  endif()
endfunction()

# tarvo_add_test(NAME SOURCES a.cpp ... [DEPS lib ...] [LIBS target ...] [LABELS l ...])
#   A GoogleTest executable over the sanitizer variants of DEPS, registered with CTest.
#   DEPS defaults to tarvo_native; the test support objects (recording UI sink,
#   simulator harness) are always linked.
function(tarvo_add_test NAME)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LIBS;LABELS" ${ARGN})
  add_executable(${NAME} ${A_SOURCES})
  target_compile_options(${NAME} PRIVATE ${TARVO_WARN_FLAGS})
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  if(NOT A_DEPS)
    set(A_DEPS tarvo_native)
  endif()
  set(with_families 0)
  foreach(d ${A_DEPS})
    if(d STREQUAL "tarvo_native" OR d STREQUAL "tarvo_backends" OR d STREQUAL "tarvo_shell")
      set(with_families 1)
    endif()
  endforeach()
  list(PREPEND A_DEPS tarvo_test_support)
  if(with_families)
    list(PREPEND A_DEPS tarvo_test_families)
  endif()
  set(deps)
  foreach(d ${A_DEPS})
    if(TARVO_SANITIZE AND TARGET ${d}_san)
      list(APPEND deps ${d}_san)
    else()
      list(APPEND deps ${d})
    endif()
  endforeach()
  if(TARVO_SANITIZE)
    target_compile_options(${NAME} PRIVATE ${TARVO_SAN_FLAGS})
    target_link_options(${NAME} PRIVATE ${TARVO_SAN_FLAGS})
  endif()
  target_link_libraries(${NAME} PRIVATE ${deps} ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${NAME} PRIVATE
    TARVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${NAME} COMMAND ${NAME})
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 300)
  if(A_LABELS)
    set_tests_properties(${NAME} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# tarvo_add_layer_test(NAME SOURCES a.cpp ... LAYER tarvo_x)
#   The link test of one layer: a test over the layer's library and the
#   layers below it only, with every object of the layer linked (not just
#   those the test calls), so the link fails when any of them needs a symbol
#   defined above the layer.
function(tarvo_add_layer_test NAME)
  cmake_parse_arguments(A "" "LAYER" "SOURCES" ${ARGN})
  tarvo_add_test(${NAME} SOURCES ${A_SOURCES} DEPS ${A_LAYER})
  set(lib ${A_LAYER})
  if(TARVO_SANITIZE)
    set(lib ${A_LAYER}_san)
  endif()
  target_link_options(${NAME} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive)
endfunction()

# --- Winelib ---------------------------------------------------------------

if(TARVO_WINE)
  find_program(WINEGXX wineg++ REQUIRED)
  find_program(WRC wrc REQUIRED)
  find_program(WINE wine REQUIRED)
endif()

set(TARVO_WINE_FLAGS -std=c++20 -O1 -g -Wall -Wno-unused-parameter -I${CMAKE_SOURCE_DIR})

# Compiles one Win32 source with wineg++; returns the object path in OUT.
function(tarvo_wine_object OUT SRC)
  get_filename_component(abs ${SRC} ABSOLUTE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
  string(REPLACE "/" "_" objname ${rel})
  set(obj ${CMAKE_BINARY_DIR}/wineobj/${objname}.o)
  set(dep ${CMAKE_BINARY_DIR}/wineobj/${objname}.d)
  set(${OUT} ${obj} PARENT_SCOPE)
  get_property(done GLOBAL PROPERTY TARVO_WINE_OBJ_${objname})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TARVO_WINE_OBJ_${objname} 1)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/wineobj
    COMMAND ${WINEGXX} ${TARVO_WINE_FLAGS} -MD -MF ${dep} -c ${abs} -o ${obj}
    DEPENDS ${abs}
    DEPFILE ${dep}
    COMMENT "wineg++ ${rel}"
    VERBATIM)
endfunction()

# tarvo_winelib_executable(NAME SOURCES ... [RC file.rc] [LIBS nativelib ...] [WINLIBS -lgdi32 ...])
#   Builds NAME.exe (wine launcher script) and NAME.exe.so in the binary dir.
function(tarvo_winelib_executable NAME)
  cmake_parse_arguments(A "" "RC" "SOURCES;LIBS;WINLIBS" ${ARGN})
  set(objs)
  foreach(s ${A_SOURCES})
    tarvo_wine_object(o ${s})
    list(APPEND objs ${o})
  endforeach()
  if(A_RC)
    get_filename_component(rcabs ${A_RC} ABSOLUTE)
    get_filename_component(rcdir ${rcabs} DIRECTORY)
    # One compiled resource file per .rc, shared by the program and every
    # wine test program.
    file(RELATIVE_PATH rcrel ${CMAKE_SOURCE_DIR} ${rcabs})
    string(REPLACE "/" "_" resname ${rcrel})
    set(res ${CMAKE_BINARY_DIR}/wineobj/${resname}.res)
    get_property(res_done GLOBAL PROPERTY TARVO_WINE_RES_${resname})
    if(NOT res_done)
      set_property(GLOBAL PROPERTY TARVO_WINE_RES_${resname} 1)
      file(GLOB_RECURSE rcdeps CONFIGURE_DEPENDS ${rcdir}/*)
      add_custom_command(OUTPUT ${res}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/wineobj
        COMMAND ${WRC} -I${rcdir} -I${CMAKE_SOURCE_DIR} -o ${res} ${rcabs}
        DEPENDS ${rcdeps}
        COMMENT "wrc ${rcrel}"
        VERBATIM)
    endif()
    list(APPEND objs ${res})
  endif()
  set(libfiles)
  set(libdeps)
  foreach(l ${A_LIBS})
    if(TARGET ${l})
      list(APPEND libfiles $<TARGET_FILE:${l}>)
      list(APPEND libdeps ${l})
    else()
      list(APPEND libfiles ${l})
    endif()
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/${NAME}.exe)
  # Static libraries may depend on each other in any order: group them.
  add_custom_command(OUTPUT ${out}.so ${out}
    COMMAND ${WINEGXX} -mwindows -o ${out} ${objs}
            -Wl,--start-group ${libfiles} -Wl,--end-group
            ${A_WINLIBS} ${NETSNMP_LDFLAGS} -lnetsnmp -lcrypto -lssl -lpthread
    DEPENDS ${objs} ${libdeps}
    COMMENT "wineg++ link ${NAME}.exe"
    VERBATIM)
  add_custom_target(${NAME}_exe ALL DEPENDS ${out}.so)
endfunction()

# tarvo_add_wine_test(NAME EXE exename [ARGS ...])
#   Runs NAME.exe.so under wine inside Xvfb through scripts/wine_test.sh.
#   WRAPPER, when given, is a command the run is wrapped in (scripts/with_sim.sh ...).
function(tarvo_add_wine_test NAME)
  cmake_parse_arguments(A "" "EXE" "ARGS;WRAPPER" ${ARGN})
  add_test(NAME ${NAME}
    COMMAND ${A_WRAPPER} bash ${CMAKE_SOURCE_DIR}/scripts/wine_test.sh ${CMAKE_BINARY_DIR}/${A_EXE}.exe.so ${A_ARGS})
  set_tests_properties(${NAME} PROPERTIES
    RESOURCE_LOCK wine TIMEOUT 300 LABELS wine
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;TARVO_BINARY_DIR=${CMAKE_BINARY_DIR};TARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tarvo_add_wine_test_program(NAME SOURCES test_a_win.cpp ... [ARGS ...])
#   A wine test program: its own sources plus every Win32 source of the program
#   except main_win.cpp, linked with tarvo_native and the recorder-free shell.
#   Registered as the CTest test NAME, run under Xvfb by scripts/wine_test.sh.
#   RUNS_PROGRAM: the test starts the real tarvo.exe, which is then built first.
function(tarvo_add_wine_test_program NAME)
  cmake_parse_arguments(A "RUNS_PROGRAM" "" "SOURCES;ARGS;WRAPPER" ${ARGN})
  set(abs)
  foreach(s ${A_SOURCES})
    get_filename_component(x ${s} ABSOLUTE)
    list(APPEND abs ${x})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARVO_WINE_TESTS ${NAME})
  set_property(GLOBAL PROPERTY TARVO_WINE_TEST_${NAME}_SOURCES ${abs})
  set_property(GLOBAL PROPERTY TARVO_WINE_TEST_${NAME}_RUNS_PROGRAM ${A_RUNS_PROGRAM})
  if(TARVO_WINE)
    tarvo_add_wine_test(${NAME} EXE ${NAME} ARGS ${A_ARGS} WRAPPER ${A_WRAPPER})
  endif()
endfunction()

# tarvo_add_wine_bench_program(NAME SOURCES bench_win.cpp ...)
#   A wine benchmark program, linked like a wine test program but not run by
#   CTest (bench/ says how to run it).
function(tarvo_add_wine_bench_program NAME)
  cmake_parse_arguments(A "" "" "SOURCES" ${ARGN})
  set(abs)
  foreach(s ${A_SOURCES})
    get_filename_component(x ${s} ABSOLUTE)
    list(APPEND abs ${x})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARVO_WINE_TESTS ${NAME})
  set_property(GLOBAL PROPERTY TARVO_WINE_TEST_${NAME}_SOURCES ${abs})
endfunction()

# Linked into every wine test program: counted checks, the dialog driver and
# screenshots (tests/wine_support/wine_check.h).
file(GLOB TARVO_WINE_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine_support/*_win.cpp)

set(TARVO_WIN_LIBS -lgdi32 -luser32 -ladvapi32 -lcomdlg32 -lcomctl32 -lws2_32 -lshell32 -lole32 -lwinmm)

function(tarvo_build_wine_targets)
  if(NOT TARVO_WINE)
    return()
  endif()
  set(rc ${CMAKE_SOURCE_DIR}/resources/tarvo.rc)
  if(NOT EXISTS ${rc})
    return()
  endif()
  tarvo_winelib_executable(tarvo SOURCES ${TARVO_WIN32_SOURCES} RC ${rc}
    LIBS ${TARVO_LAYER_LIBS} WINLIBS ${TARVO_WIN_LIBS})
  get_property(tests GLOBAL PROPERTY TARVO_WINE_TESTS)
  foreach(t ${tests})
    get_property(srcs GLOBAL PROPERTY TARVO_WINE_TEST_${t}_SOURCES)
    tarvo_winelib_executable(${t} SOURCES ${srcs} ${TARVO_WINE_TEST_SUPPORT_SOURCES}
      ${TARVO_WIN32_LIB_SOURCES} RC ${rc}
      LIBS ${TARVO_LAYER_LIBS} WINLIBS ${TARVO_WIN_LIBS})
    get_property(runs_program GLOBAL PROPERTY TARVO_WINE_TEST_${t}_RUNS_PROGRAM)
    if(runs_program)
      add_dependencies(${t}_exe tarvo_exe)
    endif()
  endforeach()
endfunction()

# tarvo_cipher_bytes(VAR BYTES): when the cache value VAR holds BYTES bytes
# in hexadecimal, defines VAR_BYTES=0x..,0x.. for every native source; empty
# leaves the source's own default; anything else stops the configuration.
function(tarvo_cipher_bytes var bytes)
  set(hex "${${var}}")
  if(hex STREQUAL "")
    return()
  endif()
  math(EXPR digits "${bytes} * 2")
  string(LENGTH "${hex}" length)
  if(NOT length EQUAL digits OR NOT hex MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "${var} must be ${digits} hexadecimal digits (${bytes} bytes), not '${hex}'")
  endif()
  string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1," list "${hex}")
  string(REGEX REPLACE ",$" "" list "${list}")
  add_compile_definitions(${var}_BYTES=${list})
endfunction()

# The coroutine checks (tools/coroutine_return_check): a plugin of the compiler, loaded into every C++
# compilation of the project's targets, that fails the build on a `co_return` moving from an lvalue and,
# in the user interface's code, on a coroutine that may touch its owner after it went (core/owner_guard.h).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(STATUS "co_return check: off (it is a clang plugin)")
  function(halvex_check_coroutine_returns dir)
  endfunction()
  return()
endif()

# The plugin is built against the headers of the compiler that loads it.
file(REAL_PATH "${CMAKE_CXX_COMPILER}" _halvex_compiler)
get_filename_component(_halvex_llvm_root "${_halvex_compiler}" DIRECTORY)
get_filename_component(_halvex_llvm_root "${_halvex_llvm_root}" DIRECTORY)
find_path(HALVEX_CLANG_PLUGIN_HEADERS clang/Frontend/FrontendPluginRegistry.h
  PATHS "${_halvex_llvm_root}/include" NO_DEFAULT_PATH)
find_path(HALVEX_LLVM_HEADERS llvm/Config/llvm-config.h PATHS "${_halvex_llvm_root}/include" NO_DEFAULT_PATH)
if(NOT HALVEX_CLANG_PLUGIN_HEADERS OR NOT HALVEX_LLVM_HEADERS)
  message(FATAL_ERROR "clang's plugin headers (Debian libclang-14-dev and llvm-14-dev) are missing: "
                      "run scripts/install-deps")
endif()

set(_halvex_check_dir ${PROJECT_SOURCE_DIR}/tools/coroutine_return_check)
add_library(coroutine_return_check MODULE ${_halvex_check_dir}/coroutine_return_check.cpp)
target_include_directories(coroutine_return_check SYSTEM PRIVATE ${HALVEX_CLANG_PLUGIN_HEADERS} ${HALVEX_LLVM_HEADERS})
# The compiler's own settings (no RTTI), none of the project's (sanitizers); no debug information or run
# path, which would name the build folder: the plugin's bytes are part of every object's cache key.
set_target_properties(coroutine_return_check PROPERTIES
  PREFIX "" OUTPUT_NAME coroutine_return_check LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools
  CXX_STANDARD 17 AUTOMOC OFF COMPILE_OPTIONS "-fno-rtti;-O2;-g0" LINK_OPTIONS "" SKIP_BUILD_RPATH ON)

# Ninja compiles in the build folder: a relative path there keeps the compile commands, and so the cache
# keys, the same in every checkout.
if(CMAKE_GENERATOR MATCHES "Ninja")
  set(HALVEX_COROUTINE_CHECK_FLAG "-fplugin=tools/coroutine_return_check.so")
else()
  set(HALVEX_COROUTINE_CHECK_FLAG "-fplugin=${CMAKE_BINARY_DIR}/tools/coroutine_return_check.so")
endif()
# The owner rule holds for the files under these folders, tests apart (a test awaits what it starts).
set(_halvex_owner_arg "-Xclang;-plugin-arg-coroutine-return-check;-Xclang")
set(HALVEX_COROUTINE_OWNER_FLAGS
  "SHELL:-Xclang -plugin-arg-coroutine-return-check -Xclang owner=/app/ui/"
  "SHELL:-Xclang -plugin-arg-coroutine-return-check -Xclang skip=_test.cpp"
  "SHELL:-Xclang -plugin-arg-coroutine-return-check -Xclang skip=_itest.cpp")

# Every compilation includes a header holding the plugin's checksum, so that it depends on the plugin: a
# changed plugin compiles and checks everything again (also where unity groups and precompiled headers leave
# a source's own dependencies out), and the checksum is part of every object's cache key.
set(HALVEX_COROUTINE_CHECK_STAMP ${CMAKE_BINARY_DIR}/tools/coroutine_return_check_stamp.h)
add_custom_command(OUTPUT ${HALVEX_COROUTINE_CHECK_STAMP}
  COMMAND ${CMAKE_COMMAND} -DPLUGIN=$<TARGET_FILE:coroutine_return_check> -DSTAMP=${HALVEX_COROUTINE_CHECK_STAMP}
    -P ${CMAKE_CURRENT_LIST_DIR}/CoroutineCheckStamp.cmake
  DEPENDS coroutine_return_check ${CMAKE_CURRENT_LIST_DIR}/CoroutineCheckStamp.cmake
  COMMENT "Checksum of the coroutine check plugin" VERBATIM)
# Ninja lets a target's compilations wait only for the generated sources of the libraries it depends on,
# not for their linking; a custom target stands between, for which they wait until it is complete.
add_custom_target(coroutine_return_check_built DEPENDS coroutine_return_check ${HALVEX_COROUTINE_CHECK_STAMP})

# Loads the plugin into the C++ compilations of every target under `dir`.
function(halvex_check_coroutine_returns dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^coroutine_return_check" OR type STREQUAL "INTERFACE_LIBRARY"
       OR NOT type MATCHES "^(EXECUTABLE|[A-Z]+_LIBRARY)$")
      continue()
    endif()
    target_compile_options(${t} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${HALVEX_COROUTINE_CHECK_FLAG}>
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${HALVEX_COROUTINE_CHECK_STAMP}>")
    foreach(flag IN LISTS HALVEX_COROUTINE_OWNER_FLAGS)
      target_compile_options(${t} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
    endforeach()
    add_dependencies(${t} coroutine_return_check_built)
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    halvex_check_coroutine_returns(${sub})
  endforeach()
endfunction()

# The check itself: it rejects exactly the marked cases.
get_target_property(_halvex_qcoro_includes QCoro6::Core INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(_halvex_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
set(_halvex_case_flags -I${_halvex_check_dir})
foreach(d IN LISTS _halvex_qcoro_includes _halvex_qt_includes)
  if(NOT d IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND _halvex_case_flags -isystem ${d})
  endif()
endforeach()
add_test(NAME coroutine_return_check
  COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DPLUGIN=$<TARGET_FILE:coroutine_return_check>
    -DSOURCE=${_halvex_check_dir}/coroutine_return_check_cases.cpp "-DFLAGS=${_halvex_case_flags}"
    -P ${_halvex_check_dir}/run_cases.cmake)
add_test(NAME coroutine_owner_check
  COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DPLUGIN=$<TARGET_FILE:coroutine_return_check>
    -DSOURCE=${_halvex_check_dir}/coroutine_owner_check_cases.cpp
    "-DFLAGS=${_halvex_case_flags};-I${PROJECT_SOURCE_DIR}/app;${_halvex_owner_arg};owner=/tools/coroutine_return_check/;${_halvex_owner_arg};skip=coroutine_owner_check_services.h"
    "-DMARK=// refused$" "-DMESSAGE=.*may be gone"
    -P ${_halvex_check_dir}/run_cases.cmake)

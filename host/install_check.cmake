# Installs the build into a folder of its own (DESTDIR) and starts the installed program once offscreen:
# what `cmake --install` places must be all a run needs. -DBUILD_DIR=<build> -DWORK_DIR=<empty folder>.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/home" "${WORK_DIR}/runtime")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${WORK_DIR}/root" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(file IN ITEMS bin/halvex lib/halvex/halvex lib/halvex/halvex-sane lib/halvex/data/libapp.so)
  if(NOT EXISTS "${WORK_DIR}/root/usr/${file}")
    message(FATAL_ERROR "the installation lacks usr/${file}")
  endif()
endforeach()
# The installed program alone: nothing of the build folder on its way, its data in a home of its own.
set(ENV{HOME} "${WORK_DIR}/home")
set(ENV{XDG_RUNTIME_DIR} "${WORK_DIR}/runtime")
set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{LD_LIBRARY_PATH})
file(CHMOD "${WORK_DIR}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${WORK_DIR}/root/usr/bin/halvex" --exit-after-start
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed program did not reach its root view (${rc}):\n${out}")
endif()

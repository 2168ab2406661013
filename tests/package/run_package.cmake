# Script mode: pack, unpack, configure the consumers, build them, run them.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(root "${WORK_DIR}/root")
set(prefix "${root}/usr")

include("${CMAKE_CURRENT_LIST_DIR}/../run_step.cmake")

run(${CPACK} -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/deb")
file(GLOB debs "${WORK_DIR}/deb/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} .deb files: ${debs}")
endif()
run(${DPKG_DEB} --field ${debs} Package Version Depends)
message(STATUS "${LAST_OUTPUT}")
run(${DPKG_DEB} -x ${debs} "${root}")
foreach(f lib/libOV_VM.so lib/libOV_RAST.so lib/libov_memdisplay.so include/orvane/ov_vm.h
          include/orvane/ov_rast.h include/orvane/ov_platform.h include/orvane/ov_memdisplay.h
          lib/pkgconfig/orvane.pc lib/cmake/Orvane/OrvaneConfig.cmake
          bin/ov_host)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "package is missing usr/${f}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${C}
    -DORVANE_PREFIX=${prefix} -DCONSUMER_DIR=${CONSUMER_DIR} -DGUIDE_DIR=${GUIDE_DIR})
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
foreach(consumer consumer/consumer_cmake consumer/consumer_pkgconfig)
  run("${WORK_DIR}/build/${consumer}")
  if(NOT LAST_OUTPUT MATCHES "consumer ok")
    message(FATAL_ERROR "${consumer} printed: ${LAST_OUTPUT}")
  endif()
endforeach()
foreach(example minimal_host display_objects)
  run("${WORK_DIR}/build/${example}")
  file(READ "${GUIDE_DIR}/expected/${example}.txt" expected)
  if(NOT LAST_OUTPUT STREQUAL expected)
    message(FATAL_ERROR "the guide's ${example} example printed: ${LAST_OUTPUT}")
  endif()
endforeach()

# orvane_cpu_level(<program> <areas>): links tests/cpu_level.cpp into a test
# or benchmark program that has an area with wide forms, so that
# ORVANE_CPU=<level> (plain, noavx2, nobmi2, ...) masks processor features
# in each library linked in, for the whole run.
function(orvane_cpu_level program)
  set(_defs "")
  if("ov_vm_memory" IN_LIST ARGN)
    list(APPEND _defs ORVANE_CPU_LEVEL_VM=1)
  endif()
  if("ov_rast_core" IN_LIST ARGN)
    list(APPEND _defs ORVANE_CPU_LEVEL_RAST=1)
  endif()
  if(_defs)
    target_sources(${program} PRIVATE "${PROJECT_SOURCE_DIR}/tests/cpu_level.cpp")
    target_compile_definitions(${program} PRIVATE ${_defs})
  endif()
endfunction()

# The reference host end to end: ov_host's frames against the same pictures
# drawn by direct calls, and its failures. Built only when ov_host is.
if(TARGET ov_host)
  find_package(PNG REQUIRED)  # its imported target is per folder
  orvane_test(host_e2e LIBS ov_host_imports PNG::PNG)
  target_compile_definitions(test_host_e2e PRIVATE
    OV_HOST_EXE="$<TARGET_FILE:ov_host>"
    OV_HOST_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  add_dependencies(test_host_e2e ov_host)
endif()

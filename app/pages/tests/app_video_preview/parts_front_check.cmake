# Fails when a part of the live page's controller includes the controller's header: a
# part reaches the state, the services and the other parts through what its constructor
# is given (docs/style.md, "A named controller is a front over parts it owns").
# Run as: cmake -DPARTS_DIR=<app/pages/app_video_preview/parts> -P parts_front_check.cmake
file(GLOB parts "${PARTS_DIR}/*.h" "${PARTS_DIR}/*.cpp")
if(NOT parts)
  message(FATAL_ERROR "No parts under ${PARTS_DIR}")
endif()
set(offenders "")
foreach(file IN LISTS parts)
  file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]pages/app_video_preview/app_video_preview_logic\\.h[\">]")
  if(hits)
    list(APPEND offenders "${file}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "These parts include the controller's header:\n  ${text}")
endif()

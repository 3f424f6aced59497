# The all-in-one header, and what `cmake --install` puts in place for find_package(KLOVGeometryRepresentation).

include(CMakePackageConfigHelpers)

set(include_folder ${CMAKE_INSTALL_INCLUDEDIR}/${PROJECT_NAME})
set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})

get_property(headers GLOBAL PROPERTY KLOV_HEADERS)
set(includes "")
foreach(header IN LISTS headers)
  string(REGEX REPLACE "^(platform|src)/(.*)" "\\2" name ${header})
  string(APPEND includes "#include \"${name}\"\n")
  cmake_path(GET name PARENT_PATH folder)
  install(FILES ${header} DESTINATION ${include_folder}/${folder})
endforeach()
file(CONFIGURE OUTPUT include/${PROJECT_NAME}.h CONTENT "#pragma once\n\n// The whole library.\n\n@includes@" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/include/${PROJECT_NAME}.h DESTINATION ${include_folder})

install(TARGETS KLOVBase KLOVUlvane KLOVGeometryRepresentation EXPORT KLOV INCLUDES DESTINATION ${include_folder})
install(EXPORT KLOV NAMESPACE KLOV:: FILE ${PROJECT_NAME}Config.cmake DESTINATION ${package_folder})
write_basic_package_version_file(${PROJECT_NAME}ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/${PROJECT_NAME}ConfigVersion.cmake DESTINATION ${package_folder})

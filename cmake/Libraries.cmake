# How the three libraries, and everything that is built beside them, are compiled.

include(GNUInstallDirs)

set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
# Windows finds a DLL beside the program.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

add_compile_options(-Wall -Wextra)
if(KLOV_SANITIZERS)
  add_compile_options(-fsanitize=${KLOV_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${KLOV_SANITIZERS})
endif()

# klov_add_library(<target> <name in the KLOV:: namespace> <folder>...)
# A shared library of all sources in the folders. Its headers are installed under the names that includes use.
function(klov_add_library target name)
  add_library(${target} SHARED)
  add_library(KLOV::${name} ALIAS ${target})
  # Built or installed, the libraries lie side by side, and so do those that they load by name.
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} INSTALL_RPATH $ORIGIN BUILD_WITH_INSTALL_RPATH ON)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
  else()
    # Calls within a library are direct, as they are in a DLL.
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
  endif()

  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    target_sources(${target} PRIVATE ${sources})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.h)
    set_property(GLOBAL APPEND PROPERTY KLOV_HEADERS ${headers})
  endforeach()
endfunction()

# klov_add_memory_operators(<target>)
# Gives a shared library its own operator new and delete, and keeps them local to it.
function(klov_add_memory_operators target)
  set(source ${PROJECT_SOURCE_DIR}/src/core/KLOVMemoryOperators.cpp)
  target_sources(${target} PRIVATE ${source})
  if(KLOV_SANITIZERS)
    # The sanitizers must see new and new[] themselves to tell them apart.
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
  elseif(NOT WIN32)
    target_link_options(${target} PRIVATE LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/LocalMemoryOperators.map)
  endif()
endfunction()

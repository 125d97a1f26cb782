# The Windows programs' resources: the icon, made at build time from the PNGs of assets/ with
# icoutils' icotool, and a version resource (FileVersion, ProductVersion, ProductName,
# FileDescription) for each program, with the window's manifest.

find_program(ZENTAVIR_ICOTOOL icotool REQUIRED)
set(ZENTAVIR_ICON "${PROJECT_BINARY_DIR}/assets/zentavir.ico")
set(icon_sizes 16 32 48 64 128 256)
set(icon_pngs)
foreach(size ${icon_sizes})
  list(APPEND icon_pngs "${PROJECT_SOURCE_DIR}/assets/zentavir-${size}.png")
endforeach()
# Pictures up to 64 pixels as bitmaps, which every Windows reads; larger ones as PNG (-r), as
# Windows' own icons keep them.
add_custom_command(
  OUTPUT "${ZENTAVIR_ICON}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/assets"
  COMMAND ${ZENTAVIR_ICOTOOL} --create --output=${ZENTAVIR_ICON}
          ${PROJECT_SOURCE_DIR}/assets/zentavir-16.png ${PROJECT_SOURCE_DIR}/assets/zentavir-32.png
          ${PROJECT_SOURCE_DIR}/assets/zentavir-48.png ${PROJECT_SOURCE_DIR}/assets/zentavir-64.png
          --raw=${PROJECT_SOURCE_DIR}/assets/zentavir-128.png
          --raw=${PROJECT_SOURCE_DIR}/assets/zentavir-256.png
  DEPENDS ${icon_pngs}
  COMMENT "Making the icon of the Windows programs"
  VERBATIM)
add_custom_target(zentavir_icon DEPENDS "${ZENTAVIR_ICON}")

# zentavir_windows_resources(target DESCRIPTION text [MANIFEST file]) gives the program
# `target` the icon, a version resource describing it as `text`, and the manifest.
function(zentavir_windows_resources target)
  cmake_parse_arguments(R "" "DESCRIPTION;MANIFEST" "" ${ARGN})
  set(ZENTAVIR_RC_NAME ${target})
  set(ZENTAVIR_RC_DESCRIPTION "${R_DESCRIPTION}")
  set(ZENTAVIR_RC_ICON "${ZENTAVIR_ICON}")
  set(ZENTAVIR_RC_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
  set(ZENTAVIR_RC_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
  set(ZENTAVIR_RC_MANIFEST "")
  set(depends "${ZENTAVIR_ICON}")
  if(R_MANIFEST)
    get_filename_component(manifest "${R_MANIFEST}" ABSOLUTE)
    set(ZENTAVIR_RC_MANIFEST "1 24 \"${manifest}\"")  # 24: RT_MANIFEST
    list(APPEND depends "${manifest}")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows_program.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${depends}")
  add_dependencies(${target} zentavir_icon)
endfunction()

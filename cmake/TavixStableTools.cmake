# What reaches a compile must not name the checkout's or the build's folder, nor change from run to run:
# a clone of the same commit in another folder then compiles almost nothing. scripts/build sets
# CCACHE_BASEDIR, so the compiler cache sees paths under the checkout relative to the build folder.
# Two of Qt's generators would still write folder- or run-dependent text; they run through
# cmake/stable_qt_tool.py instead.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(tool rcc qmlcachegen)
  get_target_property(configurations Qt6::${tool} IMPORTED_CONFIGURATIONS)
  set(real "")
  foreach(configuration IN LISTS configurations)
    get_target_property(location Qt6::${tool} IMPORTED_LOCATION_${configuration})
    if(location AND real STREQUAL "")
      set(real ${location})
    endif()
  endforeach()
  if(real STREQUAL "")
    get_target_property(real Qt6::${tool} IMPORTED_LOCATION)
  endif()
  set(wrapper ${CMAKE_BINARY_DIR}/stable_tools/${tool})
  file(CONFIGURE OUTPUT ${wrapper}
    CONTENT "#!/bin/sh\nexec \"${Python3_EXECUTABLE}\" \"${CMAKE_SOURCE_DIR}/cmake/stable_qt_tool.py\" \"${real}\" \"$@\"\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
  set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION ${wrapper})
  foreach(configuration IN LISTS configurations)
    set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION_${configuration} ${wrapper})
  endforeach()
endforeach()

# Qt's test library defines QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, the target's folders, for
# QFINDTESTDATA, which no test uses: they would put both folders into every test's compile.
get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")

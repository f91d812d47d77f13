# tavix_qml_lint(TARGET): a ctest "<TARGET>.QmlLint" that runs qmllint over the QML module's files, with
# every module of the build on its import path. A file sees its own module's C++ types only when it imports
# the module, as the kit's files do. It fails on the warnings that hide a fault until run time:
# an unqualified name, an unknown property, a required property left unset, a type that does not resolve or
# match, a failing import, an alias whose target does not exist. The other kinds are shown and do not fail.
set(TAVIX_QMLLINT_FAILS unqualified property required type import alias)
set(TAVIX_QMLLINT_SHOWS deferred-property-id deprecated inheritance-cycle plugin signal with)

function(tavix_qml_lint target)
  if(NOT TAVIX_SANITIZE STREQUAL "")
    return()  # it reads the sources, not the build: a sanitized tree would only run it twice
  endif()
  tavix_tests_wanted(wanted)
  if(NOT wanted)
    return()
  endif()
  set(levels "")
  foreach(kind IN LISTS TAVIX_QMLLINT_FAILS)
    list(APPEND levels --${kind} warning)
  endforeach()
  foreach(kind IN LISTS TAVIX_QMLLINT_SHOWS)
    list(APPEND levels --${kind} info)
  endforeach()
  list(JOIN levels "\n" levels)
  set(files $<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>)
  set(arguments ${CMAKE_CURRENT_BINARY_DIR}/${target}_qmllint_arguments.txt)
  file(GENERATE OUTPUT ${arguments} CONTENT
    "-I\n${QT_QML_OUTPUT_DIRECTORY}\n${levels}\n$<JOIN:${files},\n>\n")
  add_test(NAME ${target}.QmlLint
    COMMAND ${CMAKE_COMMAND} -DQMLLINT=$<TARGET_FILE:Qt6::qmllint> -DARGUMENTS=${arguments}
      -P ${CMAKE_SOURCE_DIR}/cmake/run_qmllint.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  tavix_time_limit(${target}.QmlLint 120)
endfunction()

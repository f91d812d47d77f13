# Runs qmllint with the arguments written one a line in ARGUMENTS; fails when it does.
file(STRINGS ${ARGUMENTS} arguments)
execute_process(COMMAND ${QMLLINT} ${arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "qmllint found what the QML cannot do at run time (exit ${result})")
endif()

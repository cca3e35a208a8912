# Compiles Help.chm: cmake -DCHMCMD=... -DSOURCE_DIR=... -DSTAGE=... -DOUTPUT=... -P CompileHelp.cmake
# chmcmd writes beside its project file and talks even when all is well, so it runs on a staging
# copy with its output kept, and only a failure shows it.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(GLOB sources "${SOURCE_DIR}/*.html" "${SOURCE_DIR}/*.css" "${SOURCE_DIR}/*.hhp" "${SOURCE_DIR}/*.hhc")
file(COPY ${sources} DESTINATION "${STAGE}")
execute_process(COMMAND "${CHMCMD}" --no-html-scan Help.hhp
    WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS "${STAGE}/Help.chm")
    message(FATAL_ERROR "chmcmd failed (${rc}):\n${out}")
endif()
file(COPY_FILE "${STAGE}/Help.chm" "${OUTPUT}")

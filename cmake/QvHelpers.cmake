# Shared helpers for the areas' CMakeLists.

# qv_sources(VAR DIR): the .cpp, .h and .ui files directly in DIR.
function(qv_sources var dir)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.ui" "${dir}/*.qrc")
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# qv_add_tests(DIR LIBS...): one test executable for each test_*.cpp in DIR, linking LIBS.
# Every test runs headless in its own temporary folder; helpers in DIR that are not
# test_*.cpp are compiled into each executable of that folder.
function(qv_add_tests dir)
    file(GLOB tests CONFIGURE_DEPENDS "${dir}/test_*.cpp")
    file(GLOB helpers CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(FILTER helpers EXCLUDE REGEX "/test_[^/]*\\.cpp$")
    get_filename_component(area "${dir}" NAME)
    foreach(src IN LISTS tests)
        get_filename_component(name "${src}" NAME_WE)
        set(target "${area}_${name}")
        add_executable(${target} ${src} ${helpers})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
        target_link_libraries(${target} PRIVATE ${ARGN} qv_testsupport Qt6::Test)
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_PROGRAM_DIR=${QV_PROGRAM_DIR};QV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            TIMEOUT 300)
    endforeach()
endfunction()

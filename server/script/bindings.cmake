# The binding packages: tolua++ turns each server/script/<name>.pkg into
# generated/<name>_bindings.cpp and .h, adjusted by tolua_adjust.lua. The
# generated code is never committed.
set(SCRIPT_PACKAGES server player spells random)
set(SCRIPT_DIR ${CMAKE_SOURCE_DIR}/server/script)
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})

foreach(pkg ${SCRIPT_PACKAGES})
    set(out_cpp ${GENERATED_DIR}/${pkg}_bindings.cpp)
    set(out_h ${GENERATED_DIR}/${pkg}_bindings.h)
    add_custom_command(
        OUTPUT ${out_cpp} ${out_h}
        COMMAND ${TOLUA_PROGRAM} -L ${SCRIPT_DIR}/tolua_adjust.lua -n ${pkg}
                -H ${out_h} -o ${out_cpp} ${SCRIPT_DIR}/${pkg}.pkg
        DEPENDS ${SCRIPT_DIR}/${pkg}.pkg ${SCRIPT_DIR}/tolua_adjust.lua ${SCRIPT_DIR}/hooks.h
        # From server/, so that the hook list the package reads from
        # script/hooks.h is included by the same path.
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/server
        COMMENT "Generating the ${pkg} script bindings"
        VERBATIM)
    target_sources(quorvex_engine PRIVATE ${out_cpp} ${out_h})
    # Generated code: unused parameters and the like are the generator's.
    set_source_files_properties(${out_cpp} PROPERTIES
        COMPILE_OPTIONS "-Wno-unused-parameter;-Wno-unused-variable;-Wno-unused-but-set-variable;-Wno-unused-function")
endforeach()

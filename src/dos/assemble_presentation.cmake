# Assembles the presentation (src/dos/presentation.asm) into the 1,911-byte code area at build
# time and turns it into an include of bytes for presentation_code.cpp. The listing lands
# beside the binary (OUT_DIR/presentation.lst). Used by the native and the WebAssembly builds.
find_program(NASM_EXECUTABLE nasm REQUIRED)

# Sets ${result_var} to the generated include; its folder must be on the include path of the
# target that compiles src/dos/presentation_code.cpp.
function(vgaintro_assemble_presentation source_dir out_dir version result_var)
  file(GLOB dos_sources CONFIGURE_DEPENDS ${source_dir}/src/dos/*.asm ${source_dir}/src/dos/*.inc)
  add_custom_command(
    OUTPUT ${out_dir}/presentation.bin ${out_dir}/presentation.lst
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${NASM_EXECUTABLE} -f bin -w+error -I ${source_dir}/src/dos/
            "-DPRESENTATION_VERSION=\"${version}\""
            -l ${out_dir}/presentation.lst -o ${out_dir}/presentation.bin
            ${source_dir}/src/dos/presentation.asm
    DEPENDS ${dos_sources}
    COMMENT "Assembling the presentation into the code area"
    VERBATIM)
  add_custom_command(
    OUTPUT ${out_dir}/dos/presentation_code_bytes.inc
    COMMAND ${CMAKE_COMMAND} -DINPUT=${out_dir}/presentation.bin
            -DOUTPUT=${out_dir}/dos/presentation_code_bytes.inc -DSIZE=1911
            -P ${source_dir}/src/dos/embed_code_area.cmake
    DEPENDS ${out_dir}/presentation.bin ${source_dir}/src/dos/embed_code_area.cmake
    VERBATIM)
  set(${result_var} ${out_dir}/dos/presentation_code_bytes.inc PARENT_SCOPE)
endfunction()

# The presentation with its measuring points (src/dos/measure_points.inc) as OUT_DIR/
# presentation_measured.bin, for the benchmark that counts instructions by routine; a target
# named by ${target_var} builds it.
function(vgaintro_assemble_measured_presentation source_dir out_dir target_var)
  file(GLOB dos_sources CONFIGURE_DEPENDS ${source_dir}/src/dos/*.asm ${source_dir}/src/dos/*.inc)
  add_custom_command(
    OUTPUT ${out_dir}/presentation_measured.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${NASM_EXECUTABLE} -f bin -w+error -DMEASURE_ROUTINES -I ${source_dir}/src/dos/
            -o ${out_dir}/presentation_measured.bin ${source_dir}/src/dos/presentation.asm
    DEPENDS ${dos_sources}
    VERBATIM)
  add_custom_target(measured_presentation DEPENDS ${out_dir}/presentation_measured.bin)
  set(${target_var} measured_presentation PARENT_SCOPE)
endfunction()

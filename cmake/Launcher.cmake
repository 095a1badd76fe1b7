# Makes a launcher executable named target that runs the program in
# program_dir. The installed one gets TARNWICK_PROGRAM_DIR; tests build a copy
# for a fake program of their own.
function(tarnwick_add_launcher target program_dir)
  if(NOT IS_ABSOLUTE "${program_dir}")
    message(FATAL_ERROR "The launcher needs an absolute program directory, not \"${program_dir}\"")
  endif()
  # env would take a node path with '=' in it for a variable to set.
  if(program_dir MATCHES "=")
    message(FATAL_ERROR "The program directory \"${program_dir}\" must not contain '='")
  endif()
  set(TARNWICK_LAUNCHER_PROGRAM_DIR "${program_dir}")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}-generated)
  configure_file(${PROJECT_SOURCE_DIR}/src/launcher/LauncherProgram.h.in
                 ${generated}/LauncherProgram.h @ONLY)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/launcher/launcher.cpp)
  target_include_directories(${target} PRIVATE ${generated})
  target_link_libraries(${target} PRIVATE tarnwick_launch_command)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# Shared build rules: every DLL and EXE lands in bin/ (the program folder),
# links its runtime statically and compiles narrow literals to code page 932.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-fexec-charset=CP932 -ffp-contract=off)
set(suite_link_static -static -static-libgcc -static-libstdc++)

# Folders reach each other only through CMake targets (layering.cmake).
include(layering)

# suite_run: everything the program folder of the run command needs (the
# DLLs, the print server and the programs it starts, with the files they
# copy beside themselves), and nothing of the tests or benchmarks.
# scripts/run.sh builds only this target; the test command builds all.
macro(suite_add_run_target)
  add_custom_target(suite_run)
endmacro()

# suite_library(Name DEF file.def SOURCES ... [LIBS ...] [INCLUDES ...] [TESTING])
# A DLL named exactly Name.dll, exports listed in its .def file. TESTING: a
# plug-in that only the tests load (not part of suite_run).
function(suite_library name)
  cmake_parse_arguments(A "TESTING" "DEF" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES} ${A_DEF})
  if(NOT A_TESTING)
    add_dependencies(suite_run ${name})
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} IMPORT_PREFIX "lib")
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${A_INCLUDES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_options(${name} PRIVATE ${suite_link_static})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# suite_program(Name SOURCES ... [LIBS ...] [GUI] [RUN]): RUN marks a program
# of the program folder (part of suite_run); benchmarks and the tests'
# helper programs leave it out.
function(suite_program name)
  cmake_parse_arguments(A "GUI;RUN" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_RUN)
    add_dependencies(suite_run ${name})
  endif()
  if(A_GUI)
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_options(${name} PRIVATE ${suite_link_static})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# suite_test(Name SOURCES ... [LIBS ...] [SERIAL]): one GoogleTest executable,
# one CTest entry, run under Wine in a staged copy of the program folder
# (scripts/wine-exec makes it and removes it afterwards), so nothing a test
# writes reaches bin/. SERIAL runs it alone: tests that need the keyboard
# focus or the active window must not share the desktop with other tests'
# windows. LOCKS names what the test programs share and must not use at the
# same time (the office converter: two conversions at once on a small
# machine outrun the converter's time limit).
function(suite_test name)
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;LIBS;INCLUDES;LOCKS" ${ARGN})
  # The window capture of common/testing rides along in every test program.
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/common/testing/capture_hook.cpp)
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_options(${name} PRIVATE ${suite_link_static})
  target_link_libraries(${name} PRIVATE ${A_LIBS} suite_testing GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=ja_JP.UTF-8;WINEDEBUG=-all;SUITE_STAGED_RUN=1")
  if(A_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(A_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCKS}")
  endif()
endfunction()

# suite_screen_test(Name Target): the test program Target run once more with
# its windows on a real screen (Xvfb, Wine's X11 driver, the prefix
# build/wineprefix-x11). The screen tests share that prefix's one desktop,
# whose window order they check, so they run one at a time.
function(suite_screen_test name target)
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 1024x768x24" ${CMAKE_SOURCE_DIR}/scripts/wine-x11-exec
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};SUITE_STAGED_RUN=1;LC_ALL=ja_JP.UTF-8;WINEDEBUG=-all"
    RESOURCE_LOCK x11_desktop)
endfunction()

# GoogleTest from Debian's sources, built with the cross compiler.
macro(suite_add_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# suite_text_resources(target): the language tables text_japanese.txt,
# text_english.txt and text_chinese.txt (UTF-8, beside the CMakeLists.txt)
# become the raw resources TEXT_JAPANESE, TEXT_ENGLISH and TEXT_CHINESE
# (type 23) in code page 932, the Chinese one in GBK.
function(suite_text_resources target)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_text.rc)
  set(rc_text "")
  set(outputs "")
  foreach(lang japanese english chinese)
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/text_${lang}.txt)
    if(EXISTS ${src})
      string(TOUPPER ${lang} upper)
      set(out ${CMAKE_CURRENT_BINARY_DIR}/TEXT_${upper}.bin)
      set(charset CP932)
      if(lang STREQUAL chinese)
        set(charset GBK)
      endif()
      add_custom_command(OUTPUT ${out}
        COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/text-resource.sh ${src} ${out} ${charset}
        DEPENDS ${src} ${CMAKE_SOURCE_DIR}/scripts/text-resource.sh VERBATIM)
      string(APPEND rc_text "TEXT_${upper} 23 \"${out}\"\n")
      list(APPEND outputs ${out})
    endif()
  endforeach()
  file(WRITE ${rc}.in "${rc_text}")
  configure_file(${rc}.in ${rc} COPYONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${outputs}")
  target_sources(${target} PRIVATE ${rc})
endfunction()

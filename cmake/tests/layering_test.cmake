# The layering check's test (cmake -P, WORK: a scratch folder): the fixture
# in layering/ is configured once for every case, and each case must be
# accepted or refused with the message that names the target.
#
#   case|refused with (empty: accepted)
set(cases
  "include_folder_linked|"
  "root_own_folder|"
  "root_link_only|"
  "root_linked|core publishes its source folder low/, linked by app (high/)"
  "root_whole_archive|core publishes its source folder low/, linked by app (high/)"
  "root_through_interface|core publishes its source folder low/, linked by app (high/)"
  "root_interface_user|core publishes its source folder low/, linked by app_headers (high/)"
  "foreign_include|Include folders of other deliverables")

if(NOT WORK)
  message(FATAL_ERROR "WORK (a scratch folder) is not set")
endif()
set(failures "")
foreach(entry IN LISTS cases)
  string(FIND "${entry}" "|" cut)
  string(SUBSTRING "${entry}" 0 ${cut} case)
  math(EXPR start "${cut} + 1")
  string(SUBSTRING "${entry}" ${start} -1 expected)
  file(REMOVE_RECURSE ${WORK}/${case})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/layering -B ${WORK}/${case} -DCASE=${case}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  set(log "${out}${err}")
  # Line breaks of the message are not the check's: compare words.
  string(REGEX REPLACE "[ \n]+" " " log "${log}")
  if(expected)
    string(FIND "${log}" "${expected}" found)
    string(FIND "${log}" "LAYERING ACCEPTED" accepted)
    if(found EQUAL -1 OR NOT accepted EQUAL -1)
      list(APPEND failures "${case}: not refused with \"${expected}\":\n${out}${err}")
    else()
      message(STATUS "${case}: refused")
    endif()
  else()
    string(FIND "${log}" "LAYERING ACCEPTED" accepted)
    if(accepted EQUAL -1)
      list(APPEND failures "${case}: refused:\n${out}${err}")
    else()
      message(STATUS "${case}: accepted")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()

# The sanitizer twins (ORV_SANITIZE, scripts/sanitize.sh): the readers of files from outside (the
# workbook reader with its reader program, the report-template reader) and their tests, built a
# second time with AddressSanitizer and UBSan into asan-bin/ of the same build tree, beside their own
# reader program. Everything under them (the core, the test kit) is the Release build's own, so the
# sanitizer step compiles only these few units.
option(ORV_SANITIZE "Build the file readers and their tests a second time with AddressSanitizer and UBSan" OFF)
set(ORV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
# In the order they depend on each other: a twin links the twins of the targets before it.
set(ORV_SANITIZED_TARGETS orv_sheetread orv_sheetreader orv_spreadsheet orv_fake_sheetreader test_hostile_files
    test_spreadsheet)

function(orv_sanitized_twin target)
  set(twin ${target}_asan)
  get_target_property(type ${target} TYPE)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(abs)
  foreach(s ${sources})
    if(NOT IS_ABSOLUTE ${s})
      set(s ${dir}/${s})
    endif()
    list(APPEND abs ${s})
  endforeach()
  if(type STREQUAL "EXECUTABLE")
    add_executable(${twin} ${abs})
    set_target_properties(${twin} PROPERTIES OUTPUT_NAME ${target} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/asan-bin)
    add_dependencies(${twin} asan_folder)
  else()
    add_library(${twin} STATIC ${abs})
  endif()
  # Every reference to another sanitized target, in links and in definitions, goes to its twin.
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
               COMPILE_DEFINITIONS)
    get_target_property(value ${target} ${prop})
    if(value)
      list(TRANSFORM value REPLACE "^(${ORV_SANITIZED_TARGETS_REGEX})$" "\\1_asan")
      list(TRANSFORM value REPLACE "TARGET_FILE:(${ORV_SANITIZED_TARGETS_REGEX})>" "TARGET_FILE:\\1_asan>")
      set_property(TARGET ${twin} PROPERTY ${prop} ${value})
    endif()
  endforeach()
  get_target_property(deps ${target} MANUALLY_ADDED_DEPENDENCIES)
  foreach(d ${deps})
    if(d IN_LIST ORV_SANITIZED_TARGETS)
      add_dependencies(${twin} ${d}_asan)
    endif()
  endforeach()
  target_compile_options(${twin} PRIVATE ${ORV_SANITIZE_FLAGS})
  target_link_options(${twin} PRIVATE -fsanitize=address,undefined)
  set_target_properties(${twin} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
endfunction()

# Called once every target exists. The twins' tests are CTest entries <test>_asan[_N], labelled
# "asan", with the shares of the Release entries.
function(orv_add_sanitized_twins)
  if(NOT ORV_SANITIZE)
    return()
  endif()
  string(REPLACE ";" "|" ORV_SANITIZED_TARGETS_REGEX "${ORV_SANITIZED_TARGETS}")
  file(GLOB resources RELATIVE ${CMAKE_SOURCE_DIR}/resources LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/resources/*)
  set(links)
  foreach(entry data ${resources})
    list(APPEND links COMMAND ${CMAKE_COMMAND} -E create_symlink ${ORV_PROGRAM_FOLDER}/${entry}
         ${CMAKE_BINARY_DIR}/asan-bin/${entry})
  endforeach()
  add_custom_target(asan_folder
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/asan-bin ${links}
    COMMENT "Linking the resources beside the sanitizer builds")
  add_dependencies(asan_folder program_folder)
  foreach(t ${ORV_SANITIZED_TARGETS})
    if(TARGET ${t})
      orv_sanitized_twin(${t})
    endif()
  endforeach()
  foreach(t test_hostile_files test_spreadsheet)
    if(TARGET ${t}_asan)
      get_property(shards GLOBAL PROPERTY ORV_SHARDS_${t})
      if(NOT shards)
        set(shards 1)
      endif()
      orv_add_ctest(${t}_asan ${t}_asan ${shards} "QT_QPA_PLATFORM=offscreen")
      set_tests_properties(${ORV_CTEST_ENTRIES} PROPERTIES LABELS asan)
    endif()
  endforeach()
endfunction()

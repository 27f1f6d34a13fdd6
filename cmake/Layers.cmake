# The dependency rule, enforced by the build (docs/architecture.md, "Layers and the
# dependency rule"):
#   engine/ basedeps/  <-  plugins/ outside/  <-  app/ runner/ sim/
# and inside app/ the module order below. A target may link (and a file may include)
# its own module or a module of a lower rank; modules of the same rank are independent.
# Layers below the UI never link Qt Widgets. Tests, fuzz targets, benchmarks and the
# test support are outside the rule.
#
# corvane_check_layers() runs at the end of the top-level CMakeLists.txt: it checks the
# link graph at configure time and checks the #include lines of app/ now and again on
# every build (target corvane_layer_check, which the app libraries depend on).

# The rule covers libraries: programs (the tests among them) are the top of their area.
# Top-level folders grouped into areas; folders of one area may depend on each other.
set(CORVANE_AREA_RANKS engine=0 native=1 app=2 runner=2 sim=2)
set(CORVANE_AREA_GROUPS engine=engine basedeps=engine plugins=native outside=native
                        app=app runner=runner sim=sim)
set(CORVANE_APP_RANKS
  logging=0
  core_base=1
  core_storage=2
  platform=3
  stores=4 cloud_api=4 core_ui=4 player_binding=4
  device=5
  model=6
  page_share=7
  shell=8
  video_grid=9 services=9
  widgets=10 ai_command=10
  pages=11
  file_player=12 ai_command_skills=12 live_extension=12
  main=13)
# Edges against the order that are kept on purpose, "from>to", each with its reason.
set(CORVANE_ALLOWED_EDGES
  # The cloud client decodes its replies into the model's records and provider types.
  app/cloud_api>app/model
  # The web client's request headers carry the UI locale (shell_base's value type).
  app/cloud_api>app/shell
  # The model's records and view models take their display texts from the shell's
  # translation service (app_shell_base, which does not link Qt Widgets).
  app/model>app/shell)
set(CORVANE_NO_WIDGETS_LAYERS native app/logging app/core_base app/core_storage app/platform
                              app/stores app/cloud_api app/device app/model
                              app/player_binding app/page_share)

# The value of `key` in a list of key=value entries, or "".
function(_corvane_lookup table key out)
  foreach(entry IN LISTS ${table})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    if(name STREQUAL key)
      list(GET pair 1 value)
      set(${out} ${value} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The layer of a target: "app/<module>" inside app/, the area group elsewhere, or ""
# for targets outside the rule. A target may name its layer (CORVANE_LAYER property).
function(_corvane_target_layer target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(imported OR NOT type MATCHES "_LIBRARY$")
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  if(rel MATCHES "(^|/)(tests|fuzz)(/|$)")
    return()
  endif()
  get_target_property(named ${target} CORVANE_LAYER)
  if(named)
    set(${out} ${named} PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 area)
  _corvane_lookup(CORVANE_AREA_GROUPS ${area} group)
  if(NOT group)
    return()
  endif()
  if(group STREQUAL "app")
    list(LENGTH parts depth)
    if(depth LESS 2)
      return()
    endif()
    list(GET parts 1 module)
    set(${out} app/${module} PARENT_SCOPE)
  else()
    set(${out} ${group} PARENT_SCOPE)
  endif()
endfunction()

# Whether a target of layer `from` may depend on one of layer `to`.
function(_corvane_layer_allows from to out)
  set(${out} TRUE PARENT_SCOPE)
  if(from STREQUAL to OR "${from}>${to}" IN_LIST CORVANE_ALLOWED_EDGES)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" from_group ${from})
  string(REGEX REPLACE "/.*" "" to_group ${to})
  if(from_group STREQUAL to_group)
    string(REGEX REPLACE "^[^/]*/" "" from_module ${from})
    string(REGEX REPLACE "^[^/]*/" "" to_module ${to})
    _corvane_lookup(CORVANE_APP_RANKS ${from_module} from_rank)
    _corvane_lookup(CORVANE_APP_RANKS ${to_module} to_rank)
  else()
    _corvane_lookup(CORVANE_AREA_RANKS ${from_group} from_rank)
    _corvane_lookup(CORVANE_AREA_RANKS ${to_group} to_rank)
  endif()
  if(from_rank STREQUAL "" OR to_rank STREQUAL "")
    message(FATAL_ERROR "Layering: no rank for '${from}' or '${to}' in cmake/Layers.cmake")
  endif()
  if(NOT to_rank LESS from_rank)
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(_corvane_direct_links target out)
  get_target_property(type ${target} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  list(FILTER links EXCLUDE REGEX "^\\$<")
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

function(_corvane_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _corvane_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Link rule: every linked target of ours, and Qt Widgets anywhere in the link closure.
function(_corvane_check_links targets)
  set(errors)
  foreach(target IN LISTS targets)
    _corvane_target_layer(${target} layer)
    if(NOT layer)
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" group ${layer})
    set(no_widgets FALSE)
    if(layer IN_LIST CORVANE_NO_WIDGETS_LAYERS OR group IN_LIST CORVANE_NO_WIDGETS_LAYERS)
      set(no_widgets TRUE)
    endif()
    _corvane_direct_links(${target} direct)
    foreach(dep IN LISTS direct)
      if(TARGET ${dep})
        _corvane_target_layer(${dep} dep_layer)
        if(dep_layer)
          _corvane_layer_allows(${layer} ${dep_layer} allowed)
          if(NOT allowed)
            list(APPEND errors "${target} (${layer}) links ${dep} (${dep_layer})")
          endif()
        endif()
      endif()
    endforeach()
    if(no_widgets)
      set(queue ${direct})
      set(seen ${target})
      set(path_of_${target} ${target})
      foreach(t IN LISTS direct)
        set(path_of_${t} "${target} -> ${t}")
      endforeach()
      while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt6?::Widgets$")
          list(APPEND errors "${target} (${layer}) links Qt Widgets: ${path_of_${current}}")
          break()
        endif()
        if(TARGET ${current})
          get_target_property(imported ${current} IMPORTED)
          if(NOT imported)
            _corvane_direct_links(${current} next)
            foreach(t IN LISTS next)
              if(NOT DEFINED path_of_${t})
                set(path_of_${t} "${path_of_${current}} -> ${t}")
              endif()
            endforeach()
            list(APPEND queue ${next})
          endif()
        endif()
      endwhile()
    endif()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layering: a lower layer links an upper one (cmake/Layers.cmake):\n  ${text}")
  endif()
endfunction()

# Include rule: the files of each app module and the layer every "module/..." include
# names. Written to a rules file that cmake/check_includes.cmake reads.
function(_corvane_include_rules targets rules_file out_files)
  set(lines)
  set(all_files)
  set(core_map)
  # The files of each module: the sources of its libraries and every header in its
  # folders (tests and fuzz folders left out).
  foreach(target IN LISTS targets)
    _corvane_target_layer(${target} layer)
    if(NOT layer MATCHES "^app/")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(files)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(cpp|h)$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE source)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${source} generated)
        if(generated)
          continue()
        endif()
        list(APPEND files ${source})
        if(source MATCHES "/app/core/include/core/([^/]+)$")
          list(APPEND core_map "${CMAKE_MATCH_1}=${layer}")
        endif()
      endif()
    endforeach()
    get_target_property(named ${target} CORVANE_LAYER)
    if(NOT named)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
      list(FILTER headers EXCLUDE REGEX "/(tests|fuzz)/")
      list(APPEND files ${headers})
    endif()
    list(APPEND all_files ${files})
    string(REPLACE ";" "," files "${files}")
    list(APPEND lines "file\t${layer}\t${files}")
  endforeach()
  list(REMOVE_DUPLICATES all_files)
  foreach(entry IN LISTS core_map)
    string(REPLACE "=" "\t" entry "${entry}")
    list(APPEND lines "core\t${entry}")
  endforeach()
  foreach(entry IN LISTS CORVANE_APP_RANKS)
    string(REPLACE "=" "\t" entry "${entry}")
    list(APPEND lines "rank\t${entry}")
  endforeach()
  foreach(entry IN LISTS CORVANE_ALLOWED_EDGES)
    string(REPLACE ">" "\t" entry "${entry}")
    list(APPEND lines "allow\t${entry}")
  endforeach()
  string(REPLACE ";" "\n" text "${lines}")
  file(CONFIGURE OUTPUT ${rules_file} CONTENT "${text}\n")
  set(${out_files} ${all_files} PARENT_SCOPE)
endfunction()

function(corvane_check_layers)
  _corvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  _corvane_check_links("${targets}")

  set(rules_file ${CMAKE_BINARY_DIR}/corvane_layers/include_rules.txt)
  _corvane_include_rules("${targets}" ${rules_file} files)
  set(check ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  set(args -DRULES=${rules_file} -DSOURCE_DIR=${PROJECT_SOURCE_DIR})
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} -P ${check} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Layering: include check failed (see above)")
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/corvane_layers/include_check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} ${args} -P ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${check} ${rules_file} ${files}
    COMMENT "Checking the app's include layering"
    VERBATIM)
  add_custom_target(corvane_layer_check ALL DEPENDS ${stamp})
  foreach(target IN LISTS targets)
    _corvane_target_layer(${target} layer)
    get_target_property(type ${target} TYPE)
    if(layer MATCHES "^app/" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${target} corvane_layer_check)
    endif()
  endforeach()
endfunction()

# What the asset source and the font registration serve, compiled into the program: the wordmark
# from art/, the icons and the display font from the npm data that scripts/setup installs, the
# other fonts from Debian's font packages, and the mascot's busts drawn at build time.

set(npm_data "${TAVIX_DATA_CACHE}/node_modules")
set(lucide "${npm_data}/lucide-static/icons")
set(bricolage "${npm_data}/@fontsource/bricolage-grotesque/files")
foreach(needed "${lucide}/bell.svg" "${bricolage}/bricolage-grotesque-latin-700-normal.woff2")
  if(NOT EXISTS "${needed}")
    message(FATAL_ERROR "ui_kit: ${needed} is missing. Run scripts/setup, which installs the icons "
      "and fonts of tools/npm-data into TAVIX_DATA_CACHE (now ${TAVIX_DATA_CACHE}).")
  endif()
endforeach()

# The program's own icons, in the order the asset source answers them.
set(TAVIX_PROGRAM_ICONS
  bell circle-stop columns-2 corner-up-left flask-conical gauge hash headphone-off headphones house
  layout-grid link lock log-out maximize-2 message-square mic-off monitor monitor-up
  picture-in-picture-2 reply send-horizontal sliders-horizontal sticker triangle-alert user-plus users
  video video-off volume-2 x
)
# The component kit's own icon set.
set(TAVIX_KIT_ICONS
  a-large-small
  arrow-down
  arrow-down-up
  arrow-left
  arrow-right
  arrow-up
  arrow-up-right
  asterisk
  bell
  book-open
  bot
  building-2
  calendar
  case-sensitive
  chart-pie
  check
  chevron-down
  chevron-left
  chevron-right
  chevron-up
  chevrons-up-down
  circle-check
  circle-minus
  circle-plus
  circle-user
  circle-x
  clipboard
  clock
  code
  command
  copy
  download
  ellipsis
  ellipsis-vertical
  external-link
  eye
  eye-off
  file
  filter
  folder
  folder-closed
  folder-open
  frame
  globe
  heart
  heart-off
  image
  inbox
  info
  inspect
  keyboard
  layers
  layout-dashboard
  link-2
  list
  loader
  loader-circle
  lock-open
  mail
  map
  maximize
  menu
  mic
  minimize
  minus
  moon
  palette
  panel-bottom
  panel-bottom-open
  panel-left
  panel-left-close
  panel-left-open
  panel-right
  panel-right-close
  panel-right-open
  pencil
  phone
  plus
  redo
  redo-2
  refresh-cw
  replace
  search
  send
  settings
  settings-2
  share-2
  smile
  sparkles
  square-terminal
  star
  star-off
  sun
  tag
  thumbs-down
  thumbs-up
  trash-2
  triangle-alert
  undo
  undo-2
  upload
  user
  wifi
  wrench
  zoom-in
  zoom-out
)

# The mascot busts' file names, in the table's order.
set(TAVIX_BUST_VARIANTS pipoca fone cachecol capacete gorro gorro-dormir palha pisca-pisca rena)
set(TAVIX_BUSTS tavix-robo-busto)
foreach(variant IN LISTS TAVIX_BUST_VARIANTS)
  list(APPEND TAVIX_BUSTS tavix-robo-busto-${variant})
endforeach()

set(embed_script "${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_files.cmake")
set(embedded_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded")

# tavix_embed(<table function> <output.cpp> [ICON] ENTRIES <asset path=file>...)
function(tavix_embed table output)
  cmake_parse_arguments(ARG "ICON" "" "ENTRIES;DEPENDS" ${ARGN})
  set(files "")
  foreach(entry IN LISTS ARG_ENTRIES)
    string(REGEX REPLACE "^[^=]*=" "" file "${entry}")
    list(APPEND files "${file}")
  endforeach()
  string(REPLACE ";" "|" entries "${ARG_ENTRIES}")
  set(icon OFF)
  if(ARG_ICON)
    set(icon ON)
  endif()
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DTABLE=${table} "-DENTRIES=${entries}" -DICON=${icon}
      -P "${embed_script}"
    DEPENDS ${files} ${ARG_DEPENDS} "${embed_script}"
    COMMENT "Embedding ${table}"
    VERBATIM)
  target_sources(ui_kit PRIVATE "${output}")
endfunction()

tavix_embed(brand_files "${embedded_dir}/brand_files.cpp"
  ENTRIES "brand/tavix-wordmark.svg=${CMAKE_CURRENT_SOURCE_DIR}/art/tavix-wordmark.svg")

set(entries "")
foreach(name IN LISTS TAVIX_PROGRAM_ICONS)
  list(APPEND entries "icons/${name}.svg=${lucide}/${name}.svg")
endforeach()
tavix_embed(program_icon_files "${embedded_dir}/program_icon_files.cpp" ICON ENTRIES ${entries})

set(entries "")
foreach(name IN LISTS TAVIX_KIT_ICONS)
  list(APPEND entries "icons/${name}.svg=${lucide}/${name}.svg")
endforeach()
# Sorted by the paths' bytes, which the lookup's binary search relies on.
list(SORT entries COMPARE STRING)
tavix_embed(kit_icon_files "${embedded_dir}/kit_icon_files.cpp" ICON ENTRIES ${entries})

# The busts are drawn on the build machine from the art in art/mascot and the geometry files.
add_executable(ui_kit_draw_busts build_tools/draw_busts.cpp)
target_link_libraries(ui_kit_draw_busts PRIVATE Qt6::Gui Qt6::Svg)
target_compile_options(ui_kit_draw_busts PRIVATE -Wall -Wextra -Wpedantic)
set(bust_dir "${CMAKE_CURRENT_BINARY_DIR}/busts")
set(bust_art "${CMAKE_CURRENT_SOURCE_DIR}/art/mascot")
set(bust_geometry "${CMAKE_SOURCE_DIR}/assets/mascot/bustos")
set(bust_files "")
set(bust_names "")
set(bust_inputs "${bust_art}/robo.svg")
set(entries "")
foreach(name IN LISTS TAVIX_BUSTS)
  list(APPEND bust_names "${name}")
  list(APPEND bust_files "${bust_dir}/${name}.webp")
  list(APPEND bust_inputs "${bust_geometry}/${name}.json")
  list(APPEND entries "mascot/${name}.webp=${bust_dir}/${name}.webp")
endforeach()
foreach(variant IN LISTS TAVIX_BUST_VARIANTS)
  list(APPEND bust_inputs "${bust_art}/${variant}.svg")
endforeach()
add_custom_command(OUTPUT ${bust_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:ui_kit_draw_busts>
    "${bust_dir}" "${bust_art}" "${bust_geometry}" ${bust_names}
  DEPENDS ui_kit_draw_busts ${bust_inputs}
  COMMENT "Drawing the mascot's busts"
  VERBATIM)
tavix_embed(bust_files "${embedded_dir}/bust_files.cpp" ENTRIES ${entries})

set(TAVIX_SYSTEM_FONTS "/usr/share/fonts" CACHE PATH "Where Debian's font packages put their files")
# Static per-weight fonts (Qt 6.4 draws a variable font only at its default weight). Stored
# uncompressed: registered in place, they cost no heap copy.
set(font_files
  ${TAVIX_SYSTEM_FONTS}/opentype/inter/Inter-Regular.otf
  ${TAVIX_SYSTEM_FONTS}/opentype/inter/Inter-Medium.otf
  ${TAVIX_SYSTEM_FONTS}/opentype/inter/Inter-SemiBold.otf
  ${TAVIX_SYSTEM_FONTS}/opentype/inter/Inter-Bold.otf
  ${TAVIX_SYSTEM_FONTS}/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf
  ${TAVIX_SYSTEM_FONTS}/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf
  "${bricolage}/bricolage-grotesque-latin-700-normal.woff2"
  "${bricolage}/bricolage-grotesque-latin-800-normal.woff2"
)
foreach(file IN LISTS font_files)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "ui_kit: ${file} is missing. Run scripts/setup (fonts-inter, fonts-jetbrains-mono "
      "and the npm data).")
  endif()
  get_filename_component(name "${file}" NAME)
  set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
endforeach()
qt_add_resources(ui_kit ui_kit_fonts PREFIX /tavix/ui_kit/fonts OPTIONS --no-compress FILES ${font_files})

# The program finds its assets in <build>/assets: the committed asset files
# plus the fonts, the icons and their licences taken from the Debian packages.
set(VANTERO_FONT_DIR /usr/share/fonts/truetype/noto CACHE PATH "Folder of NotoSans-Regular.ttf")
set(VANTERO_ICON_DIR /usr/share/icons/breeze CACHE PATH "Folder of the Breeze icon theme")
set(asset_out ${CMAKE_BINARY_DIR}/assets)
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(asset_outputs "")
foreach(a ${asset_files})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/assets ${a})
  add_custom_command(OUTPUT ${asset_out}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${a} ${asset_out}/${rel}
    DEPENDS ${a} VERBATIM)
  list(APPEND asset_outputs ${asset_out}/${rel})
endforeach()
# Noto Sans Math draws the minus sign and the arrows Noto Sans lacks.
foreach(font NotoSansMath-Regular.ttf)
  add_custom_command(OUTPUT ${asset_out}/fonts/${font}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTERO_FONT_DIR}/${font} ${asset_out}/fonts/${font}
    DEPENDS ${VANTERO_FONT_DIR}/${font} VERBATIM)
  list(APPEND asset_outputs ${asset_out}/fonts/${font})
endforeach()
foreach(font NotoSans-Regular.ttf NotoSans-Bold.ttf)
  add_custom_command(OUTPUT ${asset_out}/fonts/${font}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTERO_FONT_DIR}/${font} ${asset_out}/fonts/${font}
    DEPENDS ${VANTERO_FONT_DIR}/${font} VERBATIM)
  list(APPEND asset_outputs ${asset_out}/fonts/${font})
  # The survey module reads the same fonts among its own files.
  add_custom_command(OUTPUT ${asset_out}/site_survey/fonts/${font}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTERO_FONT_DIR}/${font} ${asset_out}/site_survey/fonts/${font}
    DEPENDS ${VANTERO_FONT_DIR}/${font} VERBATIM)
  list(APPEND asset_outputs ${asset_out}/site_survey/fonts/${font})
endforeach()
# Each icon under the name of its meaning (shell/icons.cpp uses these names).
set(app_icons
  "section-project|actions/22/project-open"
  "section-roof|actions/22/go-home"
  "section-wiring|actions/22/distribute-graph-directed"
  "section-system|devices/22/battery-ups"
  "section-products|actions/22/taxes-finances"
  "section-result|actions/22/office-chart-bar"
  "section-variants|actions/22/view-split-left-right"
  "section-check|actions/22/view-task"
  "section-mounting|actions/22/tools"
  "section-report|actions/22/office-report"
  "section-electrical|actions/22/view-process-tree"
  "section-analysis|actions/22/office-chart-line"
  "settings|actions/22/configure"
  "new-project|actions/22/document-new"
  "menu|actions/22/application-menu"
  "previous|actions/22/go-previous"
  "next|actions/22/go-next"
  "calculate|actions/22/media-playback-start"
  "save|actions/22/document-save"
  "restore|actions/22/document-revert"
  "refresh|actions/22/view-refresh"
  "add|actions/22/list-add"
  "remove|actions/22/edit-delete"
  "edit|actions/22/document-edit"
  "search|actions/22/edit-find"
  "location|actions/22/find-location"
  "import|actions/22/document-import"
  "cloud-download|actions/22/cloud-download"
  "cloud-upload|actions/22/cloud-upload"
  "confirmed|actions/22/checkmark"
  "open-step|actions/22/draw-circle"
  "error|status/22/dialog-error"
  "warning|status/22/dialog-warning"
  "information|status/22/dialog-information"
  "kind-house|actions/22/go-home"
  "kind-building|actions/22/view-bank"
  "kind-ground|actions/22/draw-polygon"
  "kind-balcony|actions/22/grid-rectangular")
foreach(pair ${app_icons})
  string(REPLACE "|" ";" parts ${pair})
  list(GET parts 0 name)
  list(GET parts 1 src)
  add_custom_command(OUTPUT ${asset_out}/icons/${name}.svg
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTERO_ICON_DIR}/${src}.svg ${asset_out}/icons/${name}.svg
    DEPENDS ${VANTERO_ICON_DIR}/${src}.svg VERBATIM)
  list(APPEND asset_outputs ${asset_out}/icons/${name}.svg)
endforeach()
set(font_licences
  "/usr/share/doc/fonts-noto-core/copyright|NotoSans-LICENSE.txt"
  "/usr/share/doc/fonts-roboto-unhinted/copyright|Roboto-LICENSE.txt"
  "/usr/share/doc/breeze-icon-theme/copyright|Breeze-Icons-LICENSE.txt"
  "/usr/share/common-licenses/LGPL-3|LGPL-3.txt")
foreach(pair ${font_licences})
  string(REPLACE "|" ";" parts ${pair})
  list(GET parts 0 src)
  list(GET parts 1 dst)
  add_custom_command(OUTPUT ${asset_out}/licenses/${dst}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${asset_out}/licenses/${dst}
    DEPENDS ${src} VERBATIM)
  list(APPEND asset_outputs ${asset_out}/licenses/${dst})
endforeach()
add_custom_target(vantero_assets ALL DEPENDS ${asset_outputs})

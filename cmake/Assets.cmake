# The program finds its assets in <build>/assets: the committed asset files
# plus the fonts and font licences taken from the Debian packages.
set(VANTERO_FONT_DIR /usr/share/fonts/truetype/noto CACHE PATH "Folder of NotoSans-Regular.ttf")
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
foreach(font NotoSans-Regular.ttf NotoSans-Bold.ttf)
  add_custom_command(OUTPUT ${asset_out}/fonts/${font}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VANTERO_FONT_DIR}/${font} ${asset_out}/fonts/${font}
    DEPENDS ${VANTERO_FONT_DIR}/${font} VERBATIM)
  list(APPEND asset_outputs ${asset_out}/fonts/${font})
endforeach()
set(font_licences
  "/usr/share/doc/fonts-noto-core/copyright|NotoSans-LICENSE.txt"
  "/usr/share/doc/fonts-roboto-unhinted/copyright|Roboto-LICENSE.txt")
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

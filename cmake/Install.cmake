# Install rules: `cmake --install <build> --prefix <prefix>` (DESTDIR honoured) lays the product
# out the way Linux audio software is found:
#   <prefix>/lib/vst3/Scorvane Ondrel.vst3          the VST3 bundle
#   <prefix>/lib/lv2/Scorvane Ondrel.lv2            the LV2 bundle
#   <prefix>/lib/scorvane-ondrel/                   the standalone app with its Resources folder
#   <prefix>/bin/scorvane-ondrel                    the standalone app's launcher
#   <prefix>/share/applications/scorvane-ondrel.desktop, <prefix>/share/icons/hicolor/scalable/apps/
#   <prefix>/share/doc/scorvane-ondrel/             README.md and LICENSE
# Each bundle and the app folder carry their resources (skin, manual), so copying one is enough.
# The installed binaries are stripped of debug information and of symbols they do not export.
#
# tools/install-user.sh installs the same files for one user, without root.

# The layout below is the Linux one; other systems install their bundles their own way.
if(NOT CMAKE_SYSTEM_NAME MATCHES "Linux|BSD")
    return()
endif()

include(GNUInstallDirs)

get_target_property(scorvane_product ScorvaneOndrel JUCE_PRODUCT_NAME)
set(scorvane_app_name scorvane-ondrel)
set(scorvane_app_dir "lib/${scorvane_app_name}")

function(scorvane_artefact out_var format_target)
    set(${out_var} "$<GENEX_EVAL:$<TARGET_PROPERTY:${format_target},JUCE_PLUGIN_ARTEFACT_FILE>>" PARENT_SCOPE)
endfunction()

scorvane_artefact(scorvane_vst3_bundle ScorvaneOndrel_VST3)
scorvane_artefact(scorvane_lv2_bundle ScorvaneOndrel_LV2)

install(DIRECTORY "${scorvane_vst3_bundle}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${scorvane_lv2_bundle}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
# Everything the standalone build put beside its executable (its Resources folder) goes with it.
install(DIRECTORY "$<TARGET_FILE_DIR:ScorvaneOndrel_Standalone>/" DESTINATION "${scorvane_app_dir}"
    USE_SOURCE_PERMISSIONS)

file(RELATIVE_PATH scorvane_app_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${scorvane_app_dir}")
set(SCORVANE_APP_FROM_BIN "${scorvane_app_from_bin}")
configure_file("${PROJECT_SOURCE_DIR}/resources/linux/${scorvane_app_name}.in"
    "${PROJECT_BINARY_DIR}/install/${scorvane_app_name}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS "${PROJECT_BINARY_DIR}/install/${scorvane_app_name}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${PROJECT_SOURCE_DIR}/resources/linux/${scorvane_app_name}.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES README.md LICENSE DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${scorvane_app_name}")

# The desktop entry names the launcher by its full path, known only once the prefix is (it may
# be given to `cmake --install`), and ~/.local/bin is not on every user's PATH. It is written
# into a folder of its own per destination, so that two installs at once do not share it.
install(CODE "
    set(SCORVANE_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${scorvane_app_name}\")
    set(SCORVANE_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/linux/${scorvane_app_name}.desktop.in\")
    string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(SCORVANE_DESKTOP_FILE \"${PROJECT_BINARY_DIR}/install/\${destination}/${scorvane_app_name}.desktop\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/install/WriteDesktopEntry.cmake\")
    file(INSTALL \"\${SCORVANE_DESKTOP_FILE}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")

install(CODE "
    set(SCORVANE_STRIP \"${CMAKE_STRIP}\")
    set(SCORVANE_STRIP_FOLDERS
        \"lib/vst3/${scorvane_product}.vst3\" \"lib/lv2/${scorvane_product}.lv2\" \"${scorvane_app_dir}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/install/StripInstalled.cmake\")
")

# The menu's Manual and Help addresses, and the user manual that installs with the plug-in.
#
# The manual page is copied into the resource folder of every bundle, beside the skin, where the
# Manual item finds it; the web address, when set, is what it opens when the page is missing.
# Without a help address, the Help item opens the manual too.

# A build folder whose cache holds the placeholder addresses (scorvane.invalid, which lead nowhere)
# drops them, so that the empty defaults apply.
foreach(setting IN ITEMS MANUAL HELP)
    string(TOLOWER "${setting}" page)
    if(SCORVANE_${setting}_URL STREQUAL "https://scorvane.invalid/ondrel/${page}")
        unset(SCORVANE_${setting}_URL CACHE)
    endif()
endforeach()

set(SCORVANE_MANUAL_URL "" CACHE STRING
    "Web address the Manual menu item opens when the installed manual page is missing (empty: none)")
set(SCORVANE_HELP_URL "" CACHE STRING
    "Web address the Help menu item opens (empty: the installed manual)")

set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/editor/MenuLinks.cpp APPEND PROPERTY COMPILE_DEFINITIONS
    "SCORVANE_MANUAL_URL=\"${SCORVANE_MANUAL_URL}\"" "SCORVANE_HELP_URL=\"${SCORVANE_HELP_URL}\"")

set(SCORVANE_MANUAL_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/resources/manual/Manual.html)

set(scorvane_manual_destinations ${scorvane_resource_folders})

while(scorvane_manual_destinations)
    list(POP_FRONT scorvane_manual_destinations format destination)
    # An edited page relinks the wrapper, so the copy below runs again.
    set_property(TARGET ScorvaneOndrel_${format} APPEND PROPERTY LINK_DEPENDS "${SCORVANE_MANUAL_PAGE}")
    add_custom_command(TARGET ScorvaneOndrel_${format} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${destination}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${SCORVANE_MANUAL_PAGE}" "${destination}/Manual.html"
        VERBATIM)
endwhile()

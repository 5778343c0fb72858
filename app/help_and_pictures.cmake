# Help opener, about dialog and picture lists, with their resources.
target_sources(veltrosa_app PRIVATE
    help/about_dialog.cpp
    help/help_opener.cpp
    help/help_window.cpp
    help/manual_pictures.cpp
    picture_lists.cpp
)

# The help documents, found by LoadResourceText as ":/text/<resource name>"; the
# aliases are the resource names the Help menu asks for.
set(VELTROSA_HELP_DIR ${CMAKE_SOURCE_DIR}/resources/help)
set_source_files_properties(${VELTROSA_HELP_DIR}/AppManual_EN.html PROPERTIES
    QT_RESOURCE_ALIAS AppManual_EN)
set_source_files_properties(${VELTROSA_HELP_DIR}/GWYManual_EN.html PROPERTIES
    QT_RESOURCE_ALIAS GWYManual_EN)
set_source_files_properties(${VELTROSA_HELP_DIR}/CHANGELOG.txt PROPERTIES
    QT_RESOURCE_ALIAS CHANGELOG)
qt_add_resources(veltrosa_app "help_documents"
    PREFIX "/text"
    BASE ${VELTROSA_HELP_DIR}
    FILES
        ${VELTROSA_HELP_DIR}/AppManual_EN.html
        ${VELTROSA_HELP_DIR}/GWYManual_EN.html
        ${VELTROSA_HELP_DIR}/CHANGELOG.txt
)

# The manual's pictures of the windows, as ":/help-pictures/<name>.png"
# (scripts/manual-pictures makes them).
file(GLOB VELTROSA_HELP_PICTURES CONFIGURE_DEPENDS ${VELTROSA_HELP_DIR}/pictures/*.png)
qt_add_resources(veltrosa_app "help_pictures"
    PREFIX "/help-pictures"
    BASE ${VELTROSA_HELP_DIR}/pictures
    FILES ${VELTROSA_HELP_PICTURES}
)

# The shared picture lists, as ":/pictures/<name>.svg".
file(GLOB VELTROSA_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/pictures/*.svg)
qt_add_resources(veltrosa_app "pictures"
    PREFIX "/pictures"
    BASE ${CMAKE_SOURCE_DIR}/resources/pictures
    FILES ${VELTROSA_PICTURES}
)

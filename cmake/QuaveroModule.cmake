# Moc must rescan when a globbed file list changes (a new Q_OBJECT header); with Ninja the
# autogen step only watches the headers it scanned before, so drop its stamp on a change.
function(quavero_watch_sources target sources)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
    set(previous_sources "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" previous_sources)
    endif()
    if(NOT previous_sources STREQUAL "${sources}")
        file(WRITE "${list_file}" "${sources}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()

# quavero_add_module(NAME <target> QRC <file> LINKS <targets...>)
# A module is one static library made of every source below its folder, with its
# resource collection and a precompiled header of the Qt headers it uses most.
function(quavero_add_module)
    cmake_parse_arguments(ARG "" "NAME;QRC" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(FILTER sources EXCLUDE REGEX "/main/main\\.cpp$")
    add_library(${ARG_NAME} STATIC ${sources} ${ARG_QRC})
    quavero_watch_sources(${ARG_NAME} "${sources}")
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LINKS})
    target_precompile_headers(${ARG_NAME} PRIVATE
        <QByteArray> <QHash> <QList> <QMap> <QMutex> <QObject> <QString> <QStringList> <QVariant>)
    # Unity batches cut the build to about a third: the Qt headers are parsed once per batch
    # instead of once per file. File-local names must therefore be unique within a module.
    set_target_properties(${ARG_NAME} PROPERTIES
        UNITY_BUILD ${QUAVERO_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 16)
endfunction()

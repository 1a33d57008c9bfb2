# quavero_add_module(NAME <target> QRC <file> LINKS <targets...>)
# A module is one static library made of every source below its folder, with its
# resource collection and a precompiled header of the Qt headers it uses most.
function(quavero_add_module)
    cmake_parse_arguments(ARG "" "NAME;QRC" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(FILTER sources EXCLUDE REGEX "/main/main\\.cpp$")
    add_library(${ARG_NAME} STATIC ${sources} ${ARG_QRC})
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LINKS})
    target_precompile_headers(${ARG_NAME} PRIVATE
        <QByteArray> <QHash> <QList> <QMap> <QMutex> <QObject> <QString> <QStringList> <QVariant>)
endfunction()

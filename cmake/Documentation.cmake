# The documents a distribution asks of an installed program: its manual page, its changelog
# and its copyright, as Debian's policy names and compresses them.
include(GNUInstallDirs)

set(efir_documents ${CMAKE_BINARY_DIR}/documents)
file(MAKE_DIRECTORY ${efir_documents})

# Compressed when the build is configured and the source is newer than its compressed copy;
# without a name or a time stamp in the header, so that the same text always gives the same
# bytes.
function(efir_gzip source compressed)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  if(${source} IS_NEWER_THAN ${compressed})
    execute_process(COMMAND gzip -9n --stdout INPUT_FILE ${source} OUTPUT_FILE ${compressed}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/docs/efir.1.in ${efir_documents}/efir.1 @ONLY)
efir_gzip(${efir_documents}/efir.1 ${efir_documents}/efir.1.gz)
efir_gzip(${PROJECT_SOURCE_DIR}/data/changelog ${efir_documents}/changelog.gz)

install(FILES ${efir_documents}/efir.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${efir_documents}/changelog.gz ${PROJECT_SOURCE_DIR}/data/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

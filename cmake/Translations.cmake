# Translations of the app's own captions; catalogue and server texts are never
# translated. src/app builds the .qm files from these; the tests check that
# every caption has a finished translation, and scripts/update-translations
# brings the .ts files up to date with the code.
set(TARNWICK_TS_FILES
  ${PROJECT_SOURCE_DIR}/translations/tarnwick-setup_de.ts
  ${PROJECT_SOURCE_DIR}/translations/tarnwick-setup_fr.ts)
file(GLOB_RECURSE TARNWICK_TRANSLATED_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
list(SORT TARNWICK_TRANSLATED_SOURCES)
# Without line numbers, moving code leaves the .ts files alone; a caption the
# code no longer has leaves them too.
set(TARNWICK_LUPDATE_OPTIONS -no-obsolete -locations none -source-language en)

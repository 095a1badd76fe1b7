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
# The polkit action's description and message are translated there too: a
# file made from the policy names them for lupdate, and the build writes
# their translations into the policy (resources/).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TARNWICK_TRANSLATE_POLICY ${PROJECT_SOURCE_DIR}/cmake/translate-policy)
set(TARNWICK_POLICY_SOURCE ${PROJECT_SOURCE_DIR}/resources/org.tarnwick.Setup.policy.in)
set(TARNWICK_POLICY_CONTEXT org.tarnwick.Setup.policy)
set(TARNWICK_POLICY_TEXTS ${CMAKE_BINARY_DIR}/policy-texts/PolicyTexts.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/policy-texts)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${TARNWICK_TRANSLATE_POLICY} texts ${TARNWICK_POLICY_CONTEXT}
          ${TARNWICK_POLICY_SOURCE}
  OUTPUT_FILE ${TARNWICK_POLICY_TEXTS}
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TARNWICK_POLICY_SOURCE} ${TARNWICK_TRANSLATE_POLICY})
list(APPEND TARNWICK_TRANSLATED_SOURCES ${TARNWICK_POLICY_TEXTS})
# Without line numbers, moving code leaves the .ts files alone; a caption the
# code no longer has leaves them too.
set(TARNWICK_LUPDATE_OPTIONS -no-obsolete -locations none -source-language en)

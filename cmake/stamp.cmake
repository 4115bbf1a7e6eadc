# Writes the build stamp header (OUT): the version, the commit the tree was built from (marked
# "+" when the tree had changes) and the build date. Run at every build; the header changes, and
# what includes it is compiled again, only when the stamp does.
execute_process(COMMAND git -C "${SRC}" describe --always --dirty=+ --abbrev=10
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
endif()
string(TIMESTAMP day "%Y-%m-%d" UTC)
set(text "// Generated at build time.\n#define ORVAN_BUILD_STAMP \"ORVAN ${VERSION} (${commit}, ${day})\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()

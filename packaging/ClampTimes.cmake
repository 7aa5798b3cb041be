# Run by cpack after it has installed the packages' files and before it packs them: no file
# or folder in a package is newer than SOURCE_DATE_EPOCH, so its time comes from the
# source, not from when it was built or copied.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
execute_process(
  COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -newermt "@${epoch}" -exec touch -h -d "@${epoch}" {} +
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the files' times to SOURCE_DATE_EPOCH ${epoch}")
endif()

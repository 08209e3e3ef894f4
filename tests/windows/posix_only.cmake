# The test files that cannot compile for Windows, each with what it needs that
# Windows (or Wine) does not have. In a Windows build each is one CTest test
# that prints its reason and ends with the skip code, so that the report lists
# it as skipped, with why.
set(GRELDOCK_POSIX_ONLY_TESTS
    "platform/posix_files_test.cpp|tests the POSIX layer itself (win32_files_test.cpp tests the Win32 one)"
    "textio/channel_table_test.cpp|needs symbolic links, POSIX modes and EDQUOT"
    "door/door_run_test.cpp|forks the door and waits for it with waitpid")

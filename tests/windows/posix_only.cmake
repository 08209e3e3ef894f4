# The test files that cannot compile for Windows, each with what it needs that
# Windows (or Wine) does not have. In a Windows build each is one CTest test
# that prints its reason and ends with the skip code, so that the report lists
# it as skipped, with why.
set(GRELDOCK_POSIX_ONLY_TESTS
    "platform/posix_files_test.cpp|tests the POSIX layer itself (win32_files_test.cpp tests the Win32 one)"
    "check/posix_questions_test.cpp|tests the check's POSIX questions (win32_questions.cpp answers on Windows)"
    "textio/channel_table_test.cpp|needs symbolic links, POSIX modes and EDQUOT"
    "door/door_run_test.cpp|forks the door and waits for it with waitpid"
    "check/check_robustness_test.cpp|runs greldock-check under resource limits and signals"
    "check/dry_run_truth_test.cpp|compares the dry run with real runs on FIFOs, devices and POSIX modes"
    "run/terminal_pane_test.cpp|runs greldock in a tmux pane, a real terminal"
    "door/door_program_test.cpp|needs POSIX modes, user ids and flock on a directory"
    "door/hang_up_test.cpp|sends SIGHUP and SIGTERM to the door's process group"
    "run/hostile_names_test.cpp|writes files named CON.BBS and NUL.BBS, which are devices in every Windows directory"
    "run/killed_run_test.cpp|forks runs and kills them with SIGKILL, and Windows writes its files in place"
    "run/key_prompt_test.cpp|needs a pseudo-terminal in place of a real console window"
    "run/set_id_program_test.cpp|needs set-user-ID programs, which Windows does not have"
    "run/real_faults_test.cpp|needs mount namespaces, /dev/full, statvfs and resource limits"
    "run/shared_tree_test.cpp|runs the programs as one POSIX user and plants links and FIFOs as another")

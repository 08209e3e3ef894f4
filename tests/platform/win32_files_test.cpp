// The Windows layer on a real scratch directory: files, refusals, listings
// through code page 437, the drive table and locks held by a second process.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/host_error.h"
#include "platform/host_locator.h"
#include "platform/host_path.h"
#include "platform/win32_errors.h"
#include "platform/win32_host.h"
#include "platform/win32_text.h"
#include "support/temp_tree.h"

namespace greldock {
namespace {

using testing::TempTree;

// Gathers a whole file in blocks of at most 64 bytes until a read gives zero bytes or fails. A
// failed read ends the loop quietly, so the caller then sees a shorter string; only a failed open
// is reported here.
std::string readAll(Win32Files& files, const std::string& path) {
    HostResult opened = files.openForReading(path);
    EXPECT_TRUE(opened.ok()) << path;
    std::string bytes;
    char block[64];
    for (;;) {
        HostResult got = files.read(static_cast<int>(opened.value), block, sizeof block);
        if (!got.ok() || got.value == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got.value));
    }
    files.close(static_cast<int>(opened.value));
    return bytes;
}

// Expects a single write to take all the bytes, with no loop for a short one. ASSERT returns from
// this function alone, so the calling test still runs on after a failure.
void writeAll(Win32Files& files, int descriptor, const std::string& bytes) {
    HostResult written = files.write(descriptor, bytes.data(), bytes.size());
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(static_cast<std::size_t>(written.value), bytes.size());
}

// Makes a file by its UTF-16 name, as another Windows program would.
void makeWideFile(const std::string& directory, const std::wstring& name) {
    std::wstring path = wideFromUtf8(directory) + L"\\" + name;
    // Share mode 0 keeps others from opening the file until the handle closes, and CREATE_NEW
    // fails if the name is already there. Nothing is written, so the file stays empty.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST(Win32Files, CreateWritesAndAnOutputOpenKeepsTheBytesUntilItCutsThem) {
    TempTree tree;
    Win32Files files;
    const std::string path = tree.path("NOTICE.BBS");
    HostResult created = files.create(path);
    ASSERT_TRUE(created.ok());
    writeAll(files, static_cast<int>(created.value), "OLD NOTICE\r\n");
    ASSERT_TRUE(files.close(static_cast<int>(created.value)).ok());
    EXPECT_TRUE(isAlreadyExists(files.create(path).error));

    HostResult opened = files.openForWriting(path);
    ASSERT_TRUE(opened.ok());
    // This read goes through a second descriptor while the first is still open for writing, so it
    // also shows that an output open does not shut out a reader.
    EXPECT_EQ(readAll(files, path), "OLD NOTICE\r\n");  // the open alone cuts nothing
    // Without the cut, the five new bytes would cover only "OLD N" of the twelve old ones and
    // leave "OTICE\r\n" behind them.
    ASSERT_TRUE(files.truncate(static_cast<int>(opened.value)).ok());
    writeAll(files, static_cast<int>(opened.value), "NEW\r\n");
    ASSERT_TRUE(files.close(static_cast<int>(opened.value)).ok());
    EXPECT_EQ(readAll(files, path), "NEW\r\n");

    HostEntry byPath;
    HostEntry byDescriptor;
    ASSERT_TRUE(files.inspect(path, byPath).ok());
    HostResult again = files.openForReading(path);
    ASSERT_TRUE(files.describe(static_cast<int>(again.value), byDescriptor).ok());
    files.close(static_cast<int>(again.value));
    EXPECT_FALSE(byPath.isDirectory);
    // The identity must not depend on how the file was reached: by its path or by an open
    // descriptor.
    EXPECT_EQ(byPath.identity, byDescriptor.identity);
}

// Names come back in UTF-8, whatever their case, every one of them: a name
// code page 437 cannot spell matches no DOS name, but is still a host name.
TEST(Win32Files, ListingsGiveEveryNameInUtf8) {
    TempTree tree;
    Win32Files files;
    makeWideFile(tree.root(), L"ReadMe.TXT");
    makeWideFile(tree.root(), L"Caf\u00c9.txt");     // byte 0x90 in code page 437
    makeWideFile(tree.root(), L"\u00c7a.BBS");       // byte 0x80
    makeWideFile(tree.root(), L"\u4e2d\u6587.txt");  // no code page 437 form
    // UTF-16 spells this character as a pair of surrogates, which must become one sequence of four
    // UTF-8 bytes and not two sequences of three.
    makeWideFile(tree.root(), L"\U0001F600.txt");    // beyond UTF-16's first plane
    std::vector<std::string> names;
    ASSERT_TRUE(files.listDirectory(tree.root(), names).ok());
    for (const std::string& expected :
         {std::string("ReadMe.TXT"), std::string("Caf\xc3\x89.txt"),
          std::string("\xc3\x87"
                      "a.BBS"),
          std::string("\xe4\xb8\xad\xe6\x96\x87.txt"), std::string("\xf0\x9f\x98\x80.txt")}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
        HostEntry entry;
        EXPECT_TRUE(files.inspect(joinHostPath(tree.root(), expected), entry).ok()) << expected;
    }
    // Windows conversions commonly put '?' for a character the target code page lacks. No Windows
    // file name can hold a real one, so any found here means a name lost characters.
    for (const std::string& name : names) EXPECT_EQ(name.find('?'), std::string::npos) << name;
    // Windows would open any spelling; the layer takes the exact one alone, so
    // that a look-up goes through the listing as on Linux.
    HostEntry entry;
    EXPECT_TRUE(files.inspect(tree.path("ReadMe.TXT"), entry).ok());
    EXPECT_TRUE(isNotFound(files.inspect(tree.path("README.TXT"), entry).error));
    // Either error will do for a directory that is not there; the test does not settle which of
    // the two the layer gives.
    EXPECT_TRUE(isNotFound(files.listDirectory(tree.path("NONE"), names).error) ||
                isNotADirectory(files.listDirectory(tree.path("NONE"), names).error));
}

TEST(Win32Files, TheLocatorReachesMixedCaseAndCodePage437NamesByTheirDosNames) {
    TempTree tree;
    Win32Files files;
    tree.makeDirectory("Bbs/Display");
    makeWideFile(tree.path("Bbs/Display"), L"Caf\u00c9.txt");
    DriveTable drives = DriveTable::fromRoots({{'C', tree.root()}}, tree.root());
    // The DOS path differs from the host's in the case of each directory and of the file, and byte
    // 0x90 must be matched with U+00C9.
    HostLocation found = locateHostPath(files, drives, "C:\\BBS\\DISPLAY\\CAF\x90.TXT");
    ASSERT_EQ(found.status, HostLocation::Status::Found);
    // The file was made empty, so the comparison alone proves little; the check of the open inside
    // readAll is what shows that the host path found is usable.
    EXPECT_EQ(readAll(files, found.hostPath), "");
    // With only the last name missing, the host path still comes back, ending in the name a new
    // file would have.
    HostLocation missing = locateHostPath(files, drives, "C:\\BBS\\DISPLAY\\57.BBS");
    EXPECT_EQ(missing.status, HostLocation::Status::LastNameMissing);
    EXPECT_EQ(hostNameOf(missing.hostPath), "57.BBS");
    // A new file's DOS name keeps its code page 437 characters on the host.
    HostLocation made = locateHostPath(files, drives, "C:\\BBS\\DISPLAY\\\x80.BBS");
    EXPECT_EQ(made.status, HostLocation::Status::LastNameMissing);
    EXPECT_EQ(hostNameOf(made.hostPath), "\xc3\x87.BBS");
}

TEST(Win32Drives, ADriveExistsWhenItsRootDoesAndAVariableMapsOneOntoADirectory) {
    TempTree tree;
    Win32Files files;
    Win32Environment environment;
    // The trailing backslash is added on purpose: the root read back below must come without it.
    SetEnvironmentVariableW(L"greldock_drive_q", wideFromUtf8(tree.root() + "\\").c_str());
    DriveTable drives = DriveTable::fromHost(environment, files);
    // Cleared before the checks, so that a failing ASSERT cannot leave the variable set for later
    // tests. The table must go on with what it read while it was built.
    SetEnvironmentVariableW(L"greldock_drive_q", nullptr);
    EXPECT_TRUE(drives.exists('C'));
    // A drive's own root keeps its backslash, since on Windows "C:" alone means the current
    // directory of that drive.
    EXPECT_EQ(drives.hostRoot('C'), "C:\\");
    ASSERT_TRUE(drives.exists('Q'));  // Windows variable names ignore case
    EXPECT_EQ(drives.hostRoot('Q'), tree.root());
}

TEST(Win32Drives, TheWorkingDirectorySetsTheCurrentDriveAndDirectory) {
    TempTree tree;
    tree.makeDirectory("BBS/NODE1");
    DriveTable drives =
        DriveTable::fromRoots({{'C', "C:\\"}, {'E', tree.root()}}, tree.path("bbs/node1"));
    EXPECT_EQ(drives.currentDrive(), 'E');
    EXPECT_EQ(drives.currentDirectory(), (std::vector<std::string>{"BBS", "NODE1"}));
    // A network path lies under none of the roots, so the table falls back to the root directory
    // of C.
    DriveTable unc = DriveTable::fromRoots({{'C', "C:\\"}}, "\\\\server\\share\\bbs");
    EXPECT_EQ(unc.currentDrive(), 'C');
    EXPECT_TRUE(unc.currentDirectory().empty());
    // Host names are UTF-8: a root may hold any character; the directories
    // below it become DOS names in code page 437, when it has them all.
    const std::string user = "C:\\Users\\Micha\xc5\x82";  // Michał
    // The literal is split because a hex escape takes in every hex digit after it: "\x87a" would
    // be read as one character. Below the root, bytes C3 87 and "a" become byte 80 and "A".
    DriveTable below = DriveTable::fromRoots({{'E', user}}, user +
                                                                "\\BBS\\\xc3\x87"
                                                                "a");
    EXPECT_EQ(below.currentDrive(), 'E');
    EXPECT_EQ(below.currentDirectory(), (std::vector<std::string>{"BBS",
                                                                  "\x80"
                                                                  "A"}));
    // Here the directory with the letter code page 437 lacks is below the root, not part of it, so
    // it has no DOS name. The current drive falls back to C, though only E was given a root.
    DriveTable outside = DriveTable::fromRoots({{'E', "C:\\Users"}}, user);
    EXPECT_EQ(outside.currentDrive(), 'C');
    EXPECT_TRUE(outside.currentDirectory().empty());
}

// Starts the lock holder on a path and waits until it says it holds the lock;
// gives its process handle.
HANDLE holdLock(const std::string& kind, const std::string& path, int milliseconds) {
    // TRUE makes both pipe ends inheritable, which the child needs for its output; the read end is
    // taken out again below, as only this process uses it.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_NE(CreatePipe(&readEnd, &writeEnd, &inherited, 0), 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The program and the path are quoted because either may hold spaces. The string must be
    // writable, since CreateProcessW may change the command line it is given.
    std::wstring command = L"\"" + wideFromUtf8(GRELDOCK_LOCK_HOLDER) + L"\" " +
                           wideFromUtf8(kind) + L" \"" + wideFromUtf8(path) + L"\" " +
                           std::to_wstring(milliseconds);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    EXPECT_NE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &started),
              0);
    // While this process kept its own write end open, the read below would wait forever if the
    // child died without a word. Once it is closed, the child's death breaks the pipe and the read
    // fails.
    CloseHandle(writeEnd);
    CloseHandle(started.hThread);
    char word[4] = {};
    DWORD got = 0;
    // Blocks until the holder reports, so no test starts its attempt before the lock is held. The
    // four bytes have no terminator, hence the length given to the string.
    EXPECT_NE(ReadFile(readEnd, word, sizeof word, &got, nullptr), 0);
    EXPECT_EQ(std::string(word, got), "held");
    CloseHandle(readEnd);
    // The caller owns this handle and passes it to waitForHolder, which closes it.
    return started.hProcess;
}

// Waits for the holder to end, closes its handle and gives its exit status, so it may be called
// once for each handle. The status starts at 1 so that a failed query does not look like success.
int waitForHolder(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return static_cast<int>(status);
}

TEST(Win32Locks, AWriterWaitsForAnotherProcessAndGivesUpAtItsDeadline) {
    TempTree tree;
    tree.writeFile("1.BBS", "");
    const std::string path = tree.path("1.BBS");
    HANDLE holder = holdLock("file", path, 1500);

    // A 100 ms wait ends well within the 1500 ms the lock is held, so this open must be refused.
    Win32Files impatient(std::chrono::milliseconds(100));
    HostResult refused = impatient.openForWriting(path);
    // The open a lock refuses, which the run shows as a permission denied
    // (tests/textio/win32_host_failures_test.cpp).
    EXPECT_TRUE(isLockHeld(refused.error));

    // This deadline lies far beyond the holder's release, so the open must wait and then succeed.
    Win32Files patient(std::chrono::milliseconds(20000));
    HostResult waited = patient.openForWriting(path);
    EXPECT_TRUE(waited.ok());
    patient.close(static_cast<int>(waited.value));
    EXPECT_EQ(waitForHolder(holder), 0);
}

// Counts this program's LockFileEx calls, from every thread, while it lives:
// it points the program's own import of the function at a counter.
class LockCallCounter {
  public:
    LockCallCounter() : slot_(importSlot("LockFileEx")) {
        EXPECT_NE(slot_, nullptr);
        if (slot_ == nullptr)
            return;
        // The real function and the zeroed count must be in place before the switch, as another
        // thread may call through the slot at once.
        real = reinterpret_cast<LockFunction>(*slot_);
        calls = 0;
        replace(reinterpret_cast<void*>(&counted));
    }
    ~LockCallCounter() {
        if (slot_ != nullptr)
            replace(reinterpret_cast<void*>(real));
    }
    LockCallCounter(const LockCallCounter&) = delete;
    LockCallCounter& operator=(const LockCallCounter&) = delete;

    int count() const { return calls; }

  private:
    using LockFunction = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED);
    // Static because the function put in the slot is a plain function with no object to reach.
    // Only one counter may live at a time: a second would take the first's replacement for the
    // real function, which would then call itself without end.
    static inline std::atomic<int> calls{0};
    static inline LockFunction real = nullptr;

    // Has the signature and calling convention of LockFileEx, since callers jump straight to it,
    // and hands on the arguments and the result unchanged.
    static BOOL WINAPI counted(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                               LPOVERLAPPED from) {
        ++calls;
        return real(file, flags, reserved, low, high, from);
    }

    // The import address table entry through which this program calls a
    // function of a DLL, found by the function's name.
    static void** importSlot(const char* function) {
        // The module handle of the program is the address it is loaded at, and the offsets in its
        // headers count from there. A DLL calls through its own import table, so its calls are not
        // counted.
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports =
            headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // The list of DLLs ends with an entry of zeros. DLL names are not compared, so the
        // function is found under whichever DLL supplies it.
        for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             dll->Name != 0; ++dll) {
            // Two parallel arrays: the first keeps the names, the second holds the addresses the
            // loader filled in. They are stepped together, so a name's position gives its slot.
            auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
            auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
            for (; name->u1.AddressOfData != 0; ++name, ++slot) {
                // An import by ordinal carries a number instead of a name, and following it as an
                // offset would read from a wrong address.
                if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                    continue;
                auto* byName =
                    reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<void**>(&slot->u1.Function);
            }
        }
        return nullptr;
    }

    // The import table is usually read-only once the program is loaded, so the page is opened for
    // one pointer's write and then given its former protection. VirtualProtect fails without a
    // place for the old protection, so the second call passes one too.
    void replace(void* function) {
        DWORD saved = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &saved);
        *slot_ = function;
        VirtualProtect(slot_, sizeof *slot_, saved, &saved);
    }

    // Null when the import was not found; construction and destruction then leave the table alone.
    void** slot_;
};

// A wait blocks until the lock comes free or the deadline passes: a handful
// of lock calls in two seconds, where looking again every millisecond makes
// thousands.
TEST(Win32Locks, AWaitForALockMakesAHandfulOfLockCalls) {
    struct Case {
        const char* what;
        const char* kind;  // the lock holder's: a file's lock or the node lock
        int heldMilliseconds;
        int waitMilliseconds;
        // Whether the wait must end with the lock in hand.
        bool had;
    };
    // In the second case the wait ends after about two seconds of the four the lock is held, so it
    // must be refused; in the others the release comes long before the deadline.
    const Case cases[] = {
        {"a lock released after two seconds", "file", 2000, 20000, true},
        {"a lock held past a two-second deadline", "file", 4000, 2000, false},
        {"the node lock released after two seconds", "directory", 2000, 20000, true},
    };
    for (const Case& c : cases) {
        TempTree tree;
        tree.writeFile("1.BBS", "");
        const bool node = std::string(c.kind) == "directory";
        const std::string path = node ? tree.root() : tree.path("1.BBS");
        HANDLE holder = holdLock(c.kind, path, c.heldMilliseconds);
        Win32Files files{std::chrono::milliseconds(c.waitMilliseconds)};
        Win32SharedDirectory directories;
        int calls = 0;
        HostResult locked;
        {
            // Made only once the holder has the lock, and gone before the checks, so the count
            // covers this one wait. The holder's calls happen in another process and do not count.
            LockCallCounter counter;
            locked = node ? directories.lockDirectory(
                                path, std::chrono::steady_clock::now() +
                                          std::chrono::milliseconds(c.waitMilliseconds))
                          : files.openForWriting(path);
            calls = counter.count();
        }
        EXPECT_EQ(locked.ok(), c.had) << c.what;
        // A node lock is a descriptor too, and the file layer closes it like any other.
        if (locked.ok())
            files.close(static_cast<int>(locked.value));
        else
            EXPECT_TRUE(isLockHeld(locked.error)) << c.what;
        // At least two calls: fewer would mean that the attempt never met the held lock and
        // waited, or that the counter was not in the path of the calls.
        EXPECT_GE(calls, 2) << c.what;
        EXPECT_LE(calls, 10) << c.what;
        EXPECT_EQ(waitForHolder(holder), 0) << c.what;
    }
}

TEST(Win32Locks, TheNodeLockIsALockFileThatStaysInTheDirectory) {
    TempTree tree;
    HANDLE holder = holdLock("directory", tree.root(), 1000);
    Win32Files files;
    Win32SharedDirectory directories;
    // A deadline of now allows an attempt but no waiting, so a held lock is refused straight away.
    EXPECT_TRUE(
        isLockHeld(directories.lockDirectory(tree.root(), std::chrono::steady_clock::now()).error));
    EXPECT_EQ(waitForHolder(holder), 0);
    // The holder's process has ended by now, so the same attempt without waiting must succeed,
    // though the lock file already exists.
    HostResult locked = directories.lockDirectory(tree.root(), std::chrono::steady_clock::now());
    ASSERT_TRUE(locked.ok());
    files.close(static_cast<int>(locked.value));
    EXPECT_TRUE(tree.exists(".greldock-door.lock"));
}

TEST(Win32Files, ATemporaryFileReplacesItsTargetInOneStep) {
    TempTree tree;
    Win32Files files;
    Win32SharedDirectory directories;
    tree.writeFile("TRIBBS.SYS", "OLD\r\n");
    std::string temporary;
    // Gives an open descriptor and puts the new file's host path in the second argument. The file
    // is made in the target's directory, so the later rename stays on one volume.
    HostResult created = directories.createTemporary(tree.root(), temporary);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(temporaryFileProcess(hostNameOf(temporary)),
              static_cast<long>(GetCurrentProcessId()));
    writeAll(files, static_cast<int>(created.value), "NEW\r\n");
    // Closed before the rename, because Windows refuses to move a file that is open without delete
    // sharing.
    files.close(static_cast<int>(created.value));
    // The target already exists, so the rename has to replace it rather than fail.
    ASSERT_TRUE(directories.rename(temporary, tree.path("TRIBBS.SYS")).ok());
    EXPECT_EQ(tree.readFile("TRIBBS.SYS"), "NEW\r\n");
    EXPECT_FALSE(tree.exists(hostNameOf(temporary)));
    // The look-up takes the same kind of process number as the temporary's name carries, and
    // answers 1 in its value for a running process.
    EXPECT_EQ(directories.processExists(static_cast<long>(GetCurrentProcessId())).value, 1);
}

}  // namespace
}  // namespace greldock

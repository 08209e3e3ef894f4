/*
 * The limit for a whole run: the system calls a notice run cannot do without,
 * and nothing else. It opens the same files in the same modes, reads the
 * configuration and the drop file, copies the template into the display file
 * in 512-byte blocks, and writes a notice of the given size; it parses nothing.
 * Each file it writes is written as a run writes it where the host allows: a
 * nameless new file beside the old one, named and renamed over it at the end,
 * so that a run killed at any moment leaves the old file or the whole new one.
 *
 * With --by-name first, each file the run reads is also looked up as the name
 * rules have it, for a tree whose names are not spelled as the DOS names are:
 * the DOS (upper case) spelling is tried first, and where it is missing each
 * directory on the way is read, once per run, to find the name in another
 * case. A look-up that keeps to the rules can hardly ask the host less on such
 * a tree, so the ratio of this limit to the plain one is about what the name
 * rules cost by themselves. The paths
 * given are the host's spellings, relative to the working directory, which is
 * the drive's root.
 *
 * With --door BBS_DROP first, it is the limit for greldock-door instead: it
 * reads the drop file the BBS wrote (BBS_DROP) in one block, locks the
 * directory of DROP as a node does, lists it once (as a node looks for stale
 * temporary files), writes those bytes to a new file there and renames it
 * over DROP, then makes the run's calls as above and lets the lock go.
 *
 * usage: greldock_reference [--by-name | --door BBS_DROP] CFG DROP NOTICE NOTICE_BYTES TEMPLATE
 *        DISPLAY
 */
#define _GNU_SOURCE
#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { blockSize = 512, maxDirectories = 8, maxPath = 256 };

static const char banner[] =
    "GRELDOCK.EXE v1.03 reference run, no parsing at all\r\n"
    "      the same files, the same 512-byte blocks\r\n";

static void fail(const char* what) {
    /* Nothing is left to do if even the complaint cannot be written. */
    if (write(2, what, strlen(what)) < 0 || write(2, "\n", 1) < 0)
        _exit(1);
    _exit(1);
}

static int openOrFail(const char* path, int flags) {
    int descriptor = open(path, flags | O_CLOEXEC, 0666);
    if (descriptor < 0)
        fail(path);
    return descriptor;
}

static void writeOrFail(int descriptor, const char* bytes, size_t size) {
    if (write(descriptor, bytes, size) != (ssize_t)size)
        fail("write");
}

/* The directories read so far; a run reads each one once. */
static char readDirectories[maxDirectories][maxPath];
static int readCount;

static int alreadyRead(const char* directory) {
    for (int i = 0; i < readCount; ++i)
        if (strcmp(readDirectories[i], directory) == 0)
            return 1;
    return 0;
}

/* Reads a whole directory, as a look-up must to find a name in another case. */
static void readDirectory(const char* directory) {
    if (alreadyRead(directory))
        return;
    if (readCount == maxDirectories || strlen(directory) >= maxPath)
        fail("too many directories, or too long a path, for --by-name");
    strcpy(readDirectories[readCount++], directory);
    char entries[32768];
    int descriptor = open(directory, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        fail(directory);
    while (syscall(SYS_getdents64, descriptor, entries, sizeof entries) > 0) {
    }
    close(descriptor);
}

/* The look-up of one host path: its DOS spelling, in upper case, in one call;
 * where that is missing, each directory on the way that was not read yet is
 * read, and the name found in it ignoring case is taken (the path as given);
 * then the entry found is looked at before it is opened. */
static void lookUp(const char* path) {
    size_t size = strlen(path);
    if (size >= maxPath)
        fail(path);
    char spelled[maxPath];
    struct stat entry;
    for (size_t i = 0; i <= size; ++i) spelled[i] = (char)toupper((unsigned char)path[i]);
    if (stat(spelled, &entry) == 0)
        return;
    readDirectory(".");
    for (const char* slash = strchr(path, '/'); slash != NULL; slash = strchr(slash + 1, '/')) {
        char directory[maxPath];
        memcpy(directory, path, (size_t)(slash - path));
        directory[slash - path] = 0;
        readDirectory(directory);
    }
    if (stat(path, &entry) != 0)
        fail(path);
}

/* A node's own part: the BBS's drop file read, the directory of the new one
 * locked and listed, the new file written beside it and renamed over it.
 * Gives the lock's descriptor, held until the run's part is done. */
static int putDropFileInPlace(const char* bbsDrop, const char* drop) {
    char bytes[4096];
    int source = openOrFail(bbsDrop, O_RDONLY);
    ssize_t size = read(source, bytes, sizeof bytes);
    if (size < 0)
        fail("read");
    close(source);

    char directory[maxPath], temporary[maxPath];
    const char* slash = strrchr(drop, '/');
    size_t length = slash == NULL ? 1 : (size_t)(slash - drop);
    if (length + 32 >= maxPath)
        fail(drop);
    if (slash == NULL) {
        strcpy(directory, ".");
    } else {
        memcpy(directory, drop, length);
        directory[length] = 0;
    }
    int lock = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0)
        fail(directory);
    int listing = open(directory, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (listing < 0)
        fail(directory);
    char entries[32768];
    while (syscall(SYS_getdents64, listing, entries, sizeof entries) > 0) {
    }
    close(listing);

    snprintf(temporary, sizeof temporary, "%s/~reference.%ld", directory, (long)getpid());
    int written = openOrFail(temporary, O_WRONLY | O_CREAT | O_EXCL);
    writeOrFail(written, bytes, (size_t)size);
    if (close(written) != 0 || rename(temporary, drop) != 0)
        fail(temporary);
    return lock;
}

/* A nameless new file in the directory of path, to replace it at commitFile. */
static int newFileFor(const char* path) {
    char directory[maxPath];
    const char* slash = strrchr(path, '/');
    if (slash == NULL || (size_t)(slash - path) >= maxPath)
        fail(path);
    memcpy(directory, path, (size_t)(slash - path));
    directory[slash - path] = 0;
    int file = open(directory, O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
    if (file < 0)
        fail(directory);
    return file;
}

static void commitFile(int file, const char* path) {
    char source[64], named[maxPath + 32];
    snprintf(source, sizeof source, "/proc/self/fd/%d", file);
    snprintf(named, sizeof named, "%s.new", path);
    if (linkat(AT_FDCWD, source, AT_FDCWD, named, AT_SYMLINK_FOLLOW) != 0 ||
        rename(named, path) != 0)
        fail(named);
    close(file);
}

int main(int argc, char** argv) {
    int byName = argc > 1 && strcmp(argv[1], "--by-name") == 0;
    argv += byName;
    argc -= byName;
    const char* bbsDrop = NULL;
    if (!byName && argc > 2 && strcmp(argv[1], "--door") == 0) {
        bbsDrop = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 7)
        fail(
            "usage: greldock_reference [--by-name | --door BBS_DROP] CFG DROP NOTICE NOTICE_BYTES "
            "TEMPLATE DISPLAY");
    char block[blockSize];
    long noticeBytes = atol(argv[4]);

    int lock = bbsDrop != NULL ? putDropFileInPlace(bbsDrop, argv[2]) : -1;
    writeOrFail(1, banner, sizeof banner - 1);
    if (byName)
        lookUp(argv[1]);
    int config = openOrFail(argv[1], O_RDONLY);
    if (read(config, block, blockSize) < 0)
        fail("read");
    if (byName)
        lookUp(argv[2]);
    int drop = openOrFail(argv[2], O_RDONLY);
    int notice = openOrFail(argv[3], O_WRONLY | O_CREAT);
    if (read(drop, block, blockSize) < 0)
        fail("read");
    if (byName)
        lookUp(argv[5]);
    int template = openOrFail(argv[5], O_RDONLY);
    int display = openOrFail(argv[6], O_WRONLY | O_CREAT);

    int newDisplay = newFileFor(argv[6]);
    ssize_t got;
    while ((got = read(template, block, blockSize)) > 0)
        writeOrFail(newDisplay, block, (size_t)got);
    if (got < 0)
        fail("read");

    int newNotice = newFileFor(argv[3]);
    memset(block, ' ', blockSize);
    while (noticeBytes > 0) {
        size_t size = noticeBytes < blockSize ? (size_t)noticeBytes : blockSize;
        writeOrFail(newNotice, block, size);
        noticeBytes -= (long)size;
    }

    close(config);
    close(drop);
    commitFile(newNotice, argv[3]);
    close(notice);
    close(template);
    commitFile(newDisplay, argv[6]);
    close(display);
    if (lock >= 0)
        close(lock);
    return 0;
}

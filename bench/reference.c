/*
 * The limit for a whole run: the system calls a notice run cannot do without,
 * and nothing else. It opens the same files in the same modes, reads the
 * configuration and the drop file, copies the template into the display file
 * in 512-byte blocks, and writes a notice of the given size; it parses nothing.
 *
 * usage: greldock_reference CFG DROP NOTICE NOTICE_BYTES TEMPLATE DISPLAY
 */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { blockSize = 512 };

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

int main(int argc, char** argv) {
    if (argc != 7)
        fail("usage: greldock_reference CFG DROP NOTICE NOTICE_BYTES TEMPLATE DISPLAY");
    char block[blockSize];
    long noticeBytes = atol(argv[4]);

    writeOrFail(1, banner, sizeof banner - 1);
    int config = openOrFail(argv[1], O_RDONLY);
    if (read(config, block, blockSize) < 0)
        fail("read");
    int drop = openOrFail(argv[2], O_RDONLY);
    int notice = openOrFail(argv[3], O_WRONLY | O_CREAT);
    if (read(drop, block, blockSize) < 0)
        fail("read");
    int template = openOrFail(argv[5], O_RDONLY);
    int display = openOrFail(argv[6], O_WRONLY | O_CREAT);

    if (ftruncate(display, 0) != 0)
        fail("ftruncate");
    ssize_t got;
    while ((got = read(template, block, blockSize)) > 0) writeOrFail(display, block, (size_t)got);
    if (got < 0)
        fail("read");

    if (ftruncate(notice, 0) != 0)
        fail("ftruncate");
    memset(block, ' ', blockSize);
    while (noticeBytes > 0) {
        size_t size = noticeBytes < blockSize ? (size_t)noticeBytes : blockSize;
        writeOrFail(notice, block, size);
        noticeBytes -= (long)size;
    }

    close(config);
    close(drop);
    close(notice);
    close(template);
    close(display);
    return 0;
}

/*
 * Runs two commands one after the other, RUNS times each, interleaved so that
 * both meet the same state of the machine, and prints one line:
 *   <median ns of A> <median ns of B> <peak KiB of A> <peak KiB of B>
 *   <median CPU ns of A> <median CPU ns of B>
 * Each time covers spawning the command, its whole run and reaping it; the
 * CPU time is what the kernel charged the command for user and system time,
 * start-up included; the peak is the largest resident set any run of the
 * command reached. Standard output and standard error of both go to
 * /dev/null; the first WARMUP runs do not count. Each run must end with status 0.
 *
 * usage: greldock_measure RUNS WARMUP COMMAND_A... -- COMMAND_B...
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct Sample {
    long long nanoseconds;
    long long cpuNanoseconds;
    long peakKiB;
};

static void fail(const char* what) {
    fprintf(stderr, "greldock_measure: %s\n", what);
    exit(2);
}

static long long now(void) {
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return (long long)time.tv_sec * 1000000000LL + time.tv_nsec;
}

static struct Sample runOnce(char** command, posix_spawn_file_actions_t* actions) {
    struct Sample sample;
    long long start = now();
    pid_t child;
    if (posix_spawn(&child, command[0], actions, NULL, command, environ) != 0)
        fail(command[0]);
    int status;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child)
        fail("wait4");
    sample.nanoseconds = now() - start;
    long long cpuMicroseconds =
        (long long)usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec +
        (long long)usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec;
    sample.cpuNanoseconds = cpuMicroseconds * 1000;
    sample.peakKiB = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("a command did not end with status 0");
    return sample;
}

static int compare(const void* a, const void* b) {
    long long x = *(const long long*)a, y = *(const long long*)b;
    return (x > y) - (x < y);
}

static long long median(long long* values, int count) {
    qsort(values, (size_t)count, sizeof *values, compare);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
    if (argc < 6)
        fail("usage: greldock_measure RUNS WARMUP COMMAND_A... -- COMMAND_B...");
    int runs = atoi(argv[1]);
    int warmup = atoi(argv[2]);
    char** commandA = argv + 3;
    char** commandB = NULL;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            commandB = argv + i + 1;
            break;
        }
    }
    if (runs < 1 || commandB == NULL || commandB[0] == NULL)
        fail("need RUNS and two commands");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    long long* timesA = malloc(sizeof(long long) * (size_t)runs);
    long long* timesB = malloc(sizeof(long long) * (size_t)runs);
    long long* cpuA = malloc(sizeof(long long) * (size_t)runs);
    long long* cpuB = malloc(sizeof(long long) * (size_t)runs);
    if (timesA == NULL || timesB == NULL || cpuA == NULL || cpuB == NULL)
        fail("out of memory");
    long peakA = 0, peakB = 0;
    for (int i = -warmup; i < runs; ++i) {
        /* Alternate which command goes first, so neither always follows the other. */
        int aFirst = i % 2 == 0;
        struct Sample first = runOnce(aFirst ? commandA : commandB, &actions);
        struct Sample second = runOnce(aFirst ? commandB : commandA, &actions);
        struct Sample a = aFirst ? first : second, b = aFirst ? second : first;
        if (i < 0)
            continue;
        timesA[i] = a.nanoseconds;
        timesB[i] = b.nanoseconds;
        cpuA[i] = a.cpuNanoseconds;
        cpuB[i] = b.cpuNanoseconds;
        if (a.peakKiB > peakA)
            peakA = a.peakKiB;
        if (b.peakKiB > peakB)
            peakB = b.peakKiB;
    }
    printf("%lld %lld %ld %ld %lld %lld\n", median(timesA, runs), median(timesB, runs), peakA,
           peakB, median(cpuA, runs), median(cpuB, runs));
    return 0;
}

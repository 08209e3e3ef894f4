/*
 * Runs two commands one after the other, RUNS times each, interleaved so that
 * both meet the same state of the machine, and prints one line:
 *   <median CPU ns of A> <median CPU ns of B>
 * A run's CPU time is what the kernel charged the command for its user and
 * system time, start-up included. Standard output and standard error of both
 * go to /dev/null; the first WARMUP runs do not count. Each run must end with
 * status 0.
 *
 * usage: greldock_measure_cpu RUNS WARMUP COMMAND_A... -- COMMAND_B...
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static void fail(const char* what) {
    fprintf(stderr, "greldock_measure_cpu: %s\n", what);
    exit(2);
}

static long long cpuOf(char** command, posix_spawn_file_actions_t* actions) {
    pid_t child;
    if (posix_spawn(&child, command[0], actions, NULL, command, environ) != 0)
        fail(command[0]);
    int status;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child)
        fail("wait4");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("a command did not end with status 0");
    long long micro = (long long)usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec +
                      (long long)usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec;
    return micro * 1000;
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
        fail("usage: greldock_measure_cpu RUNS WARMUP COMMAND_A... -- COMMAND_B...");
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

    long long* cpuA = malloc(sizeof(long long) * (size_t)runs);
    long long* cpuB = malloc(sizeof(long long) * (size_t)runs);
    if (cpuA == NULL || cpuB == NULL)
        fail("out of memory");
    for (int i = -warmup; i < runs; ++i) {
        /* Alternate which command goes first, so neither always follows the other. */
        int aFirst = i % 2 == 0;
        long long first = cpuOf(aFirst ? commandA : commandB, &actions);
        long long second = cpuOf(aFirst ? commandB : commandA, &actions);
        if (i < 0)
            continue;
        cpuA[i] = aFirst ? first : second;
        cpuB[i] = aFirst ? second : first;
    }
    printf("%lld %lld\n", median(cpuA, runs), median(cpuB, runs));
    return 0;
}

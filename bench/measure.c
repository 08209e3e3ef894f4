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
 * A command may begin with "--remove PATH", which removes PATH before each of
 * its runs, untimed (so that every run meets a new caller), and then with
 * NAME=VALUE words, which set its environment as env(1) would but without a
 * program of their own to start, so that two commands can run on two trees.
 *
 * With "--copies N", each command's program PROGRAM is started in turn from
 * PROGRAM, PROGRAM.1, ..., PROGRAM.(N-1), copies the caller made: where in
 * memory the kernel keeps a program's file moves what a start of it costs by
 * a few hundredths from one copy to the next, which would be the copy's
 * luck, not the program's.
 *
 * usage: greldock_measure RUNS WARMUP [--copies N] COMMAND_A... -- COMMAND_B...
 */
#define _GNU_SOURCE
#include <errno.h>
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

struct Command {
    char** words;       /* the program and its arguments */
    char** environment; /* environ with the command's own NAME=VALUE words */
    const char* remove; /* removed before each run, or NULL */
    char** programs;    /* the files the program is started from, in turn */
};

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

/* Whether an environment entry sets the variable that an assignment sets. */
static int sameName(const char* entry, const char* assignment) {
    size_t length = (size_t)(strchr(assignment, '=') - assignment) + 1;
    return strncmp(entry, assignment, length) == 0;
}

/* The files a program is started from: itself and its copies. */
static char** copiesOf(char* program, int copies) {
    char** programs = malloc(sizeof(char*) * (size_t)copies);
    if (programs == NULL)
        fail("out of memory");
    programs[0] = program;
    for (int copy = 1; copy < copies; ++copy) {
        size_t size = strlen(program) + 16;
        programs[copy] = malloc(size);
        if (programs[copy] == NULL)
            fail("out of memory");
        snprintf(programs[copy], size, "%s.%d", program, copy);
    }
    return programs;
}

static struct Command parseCommand(char** words, int copies) {
    struct Command command = {words, environ, NULL, NULL};
    if (command.words[0] != NULL && strcmp(command.words[0], "--remove") == 0) {
        if (command.words[1] == NULL)
            fail("--remove needs a path");
        command.remove = command.words[1];
        command.words += 2;
    }
    size_t assignments = 0;
    while (command.words[assignments] != NULL && strchr(command.words[assignments], '=') != NULL)
        ++assignments;
    if (command.words[assignments] != NULL)
        command.programs = copiesOf(command.words[assignments], copies);
    if (assignments == 0)
        return command;
    size_t inherited = 0;
    while (environ[inherited] != NULL) ++inherited;
    char** environment = malloc(sizeof(char*) * (inherited + assignments + 1));
    if (environment == NULL)
        fail("out of memory");
    size_t count = 0;
    for (size_t i = 0; i < inherited; ++i) {
        int overridden = 0;
        for (size_t j = 0; j < assignments; ++j)
            overridden |= sameName(environ[i], command.words[j]);
        if (!overridden)
            environment[count++] = environ[i];
    }
    for (size_t j = 0; j < assignments; ++j) environment[count++] = command.words[j];
    environment[count] = NULL;
    command.environment = environment;
    command.words += assignments;
    return command;
}

static struct Sample runOnce(const struct Command* command, const char* program,
                             posix_spawn_file_actions_t* actions) {
    struct Sample sample;
    if (command->remove != NULL && unlink(command->remove) != 0 && errno != ENOENT)
        fail(command->remove);
    long long start = now();
    pid_t child;
    if (posix_spawn(&child, program, actions, NULL, command->words, command->environment) != 0)
        fail(program);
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
        fail("usage: greldock_measure RUNS WARMUP [--copies N] COMMAND_A... -- COMMAND_B...");
    int runs = atoi(argv[1]);
    int warmup = atoi(argv[2]);
    int firstWord = 3, copies = 1;
    if (strcmp(argv[3], "--copies") == 0) {
        copies = atoi(argv[4]);
        firstWord = 5;
    }
    if (copies < 1)
        fail("need one copy at least");
    char** wordsB = NULL;
    for (int i = firstWord; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            wordsB = argv + i + 1;
            break;
        }
    }
    if (runs < 1 || wordsB == NULL)
        fail("need RUNS and two commands");
    struct Command commandA = parseCommand(argv + firstWord, copies);
    struct Command commandB = parseCommand(wordsB, copies);
    if (commandA.words[0] == NULL || commandB.words[0] == NULL)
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
        /* Both commands start from the same copy number, each in turn. */
        int copy = (i + warmup) % copies;
        const struct Command* one = aFirst ? &commandA : &commandB;
        const struct Command* other = aFirst ? &commandB : &commandA;
        struct Sample first = runOnce(one, one->programs[copy], &actions);
        struct Sample second = runOnce(other, other->programs[copy], &actions);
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

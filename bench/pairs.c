/* Times commands interleaved: each round runs every command once, the first
 * one of a round moving on by one each round, so that a slow spell of the
 * machine falls on all of them alike. Prints one line per command, in the
 * order given: the median and the minimum wall time in seconds, and the
 * median over the rounds of the first command's time over this one's (1 for
 * the first), each pair timed in the same round.
 *
 *   pairs RUNS WARMUP [status=N] COMMAND... [-- [status=N] COMMAND...]...
 *
 * Each command is run directly (no shell) with its standard streams on
 * /dev/null; one that does not end with status 0 (or the N given before
 * it) stops the measurement.
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { MAX_COMMANDS = 16 };

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* The median of `n` sorted values. */
static double median(const double* sorted, int n) {
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Runs one command and returns its wall time, or -1 when it did not end
 * with status `expected`. */
static double run(char** argv, int expected) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  double start = now();
  pid_t pid;
  int status = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, NULL, argv, environ);
  if (error == 0 && waitpid(pid, &status, 0) < 0) status = -1;
  double elapsed = now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != expected) {
    fprintf(stderr, "pairs: %s failed\n", argv[0]);
    return -1;
  }
  return elapsed;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: pairs RUNS WARMUP [status=N] COMMAND... [-- [status=N] COMMAND...]...\n");
    return 2;
  }
  int runs = atoi(argv[1]), warmup = atoi(argv[2]);
  if (runs < 1 || warmup < 0) {
    fprintf(stderr, "pairs: RUNS must be at least 1, WARMUP at least 0\n");
    return 2;
  }
  char** commands[MAX_COMMANDS];
  int count = 0;
  commands[count++] = &argv[3];
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL; /* ends the command before it */
    if (i + 1 == argc || count == MAX_COMMANDS) {
      fprintf(stderr, "pairs: an empty command, or more than %d\n", MAX_COMMANDS);
      return 2;
    }
    commands[count++] = &argv[i + 1];
  }
  int expected[MAX_COMMANDS];
  for (int c = 0; c < count; ++c) {
    expected[c] = 0;
    if (strncmp(commands[c][0], "status=", 7) == 0) {
      expected[c] = atoi(commands[c][0] + 7);
      ++commands[c];
    }
    if (!commands[c][0]) {
      fprintf(stderr, "pairs: an empty command\n");
      return 2;
    }
  }
  double* times = calloc((size_t)count * (size_t)runs, sizeof *times);
  if (!times) return 1;
  for (int round = -warmup; round < runs; ++round) {
    for (int k = 0; k < count; ++k) {
      int c = ((round % count) + count + k) % count;
      double t = run(commands[c], expected[c]);
      if (t < 0) return 1;
      if (round >= 0) times[c * runs + round] = t;
    }
  }
  double* ratios = calloc((size_t)count * (size_t)runs, sizeof *ratios);
  if (!ratios) return 1;
  for (int c = 0; c < count; ++c) {
    for (int round = 0; round < runs; ++round) {
      ratios[c * runs + round] = times[round] / times[c * runs + round];
    }
  }
  for (int c = 0; c < count; ++c) {
    double* mine = &times[c * runs];
    double* ratio = &ratios[c * runs];
    qsort(mine, (size_t)runs, sizeof *mine, compare);
    qsort(ratio, (size_t)runs, sizeof *ratio, compare);
    printf("%.6f %.6f %.4f\n", median(mine, runs), mine[0], median(ratio, runs));
  }
  free(ratios);
  free(times);
  return 0;
}

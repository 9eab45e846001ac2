/* Runs a program COUNT times one after another, as a web server runs a CGI program,
 * and prints the mean CPU time (user and system) and the mean wall time of one run in
 * milliseconds, and the largest peak resident size of a run in kilobytes. On a busy
 * machine the CPU time is the steadier measure. Each run gets only the environment given as
 * VAR=VALUE arguments, and run k also QUERY_STRING = line FIRST + k of QUERIES
 * (cycled; "-" for none). Every run must end with status 0 and answer either nothing
 * or a "Location: /diary/" line.
 *
 *   run_requests COUNT FIRST QUERIES [VAR=VALUE...] PROGRAM [ARG...]
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static char** ReadLines(const char* path, int* count) {
  *count = 0;
  if (strcmp(path, "-") == 0) return NULL;
  FILE* in = fopen(path, "r");
  if (in == NULL) {
    perror(path);
    exit(1);
  }
  char** lines = NULL;
  char* line = NULL;
  size_t size = 0;
  ssize_t length;
  while ((length = getline(&line, &size, in)) > 0) {
    if (line[length - 1] == '\n') line[length - 1] = '\0';
    lines = realloc(lines, sizeof *lines * (size_t)(*count + 1));
    lines[(*count)++] = strdup(line);
  }
  free(line);
  fclose(in);
  return lines;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: run_requests COUNT FIRST QUERIES [VAR=VALUE...] PROGRAM [ARG...]\n");
    return 2;
  }
  const int runs = atoi(argv[1]), first = atoi(argv[2]);
  int lineCount;
  char** lines = ReadLines(argv[3], &lineCount);
  int program = 4;
  while (program < argc && strchr(argv[program], '=') != NULL) ++program;
  if (program == argc) return 2;
  long peak = 0;
  double cpu = 0;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int k = 0; k < runs; ++k) {
    int answer[2];
    if (pipe(answer) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      clearenv();
      for (int a = 4; a < program; ++a) putenv(argv[a]);
      if (lineCount > 0) setenv("QUERY_STRING", lines[(first + k) % lineCount], 1);
      dup2(answer[1], 1);
      close(answer[0]);
      close(answer[1]);
      execv(argv[program], argv + program);
      _exit(127);
    }
    close(answer[1]);
    char text[512];
    size_t have = 0;
    ssize_t got;
    while ((got = read(answer[0], text + have, sizeof text - 1 - have)) > 0) have += (size_t)got;
    close(answer[0]);
    text[have] = '\0';
    int status;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 1;
    if (usage.ru_maxrss > peak) peak = usage.ru_maxrss;
    cpu += (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        (have > 0 && strncmp(text, "Location: /diary/", 17) != 0)) {
      fprintf(stderr, "run_requests: %s run %d failed (status %d): %s\n", argv[program], first + k, status, text);
      return 1;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double ms = ((double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6) / runs;
  printf("%.3f %.3f %ld\n", cpu / runs, ms, peak);
  return 0;
}

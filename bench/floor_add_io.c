/* The store writes of an add for several diaries and nothing else, synced as orvo syncs
 * them: the least such an add can cost on this disk. It reads the counter and each
 * diary's year file, then
 *   one batch: the counter, the participants file, a text and a year file per diary, all
 *   written and synced together, then put in place step by step (counter; participants
 *   file; texts; year files), each step's folders synced together;
 *   the form token list: synced and renamed as the counter;
 *   the page: written and renamed, not synced.
 * Files are synced together through the kernel's submission queue, as orvo does.
 *
 *   floor_add_io DIARY_DIR ADMIN_DIR ID...
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <liburing.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { MaxFiles = 64, YearFileSize = 17568 };

static char Year[YearFileSize];

static void Fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "floor_add_io: %s\n", what);
  exit(1);
}

static void ReadWhole(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return;
  while (read(fd, Year, sizeof Year) > 0) {
  }
  close(fd);
}

/* An unnamed file in folder holding size bytes of data, not synced. */
static int WriteUnnamed(const char* folder, const void* data, size_t size) {
  int fd = open(folder, O_TMPFILE | O_WRONLY, 0644);
  if (fd < 0 || write(fd, data, size) != (ssize_t)size) Fail("cannot write", folder);
  return fd;
}

/* Syncs the descriptors together and waits for all of them. */
static void SyncTogether(const int* fds, int count) {
  struct io_uring ring;
  if (io_uring_queue_init((unsigned)count, &ring, 0) != 0) Fail("no submission queue", "io_uring");
  for (int k = 0; k < count; ++k) io_uring_prep_fsync(io_uring_get_sqe(&ring), fds[k], 0);
  if (io_uring_submit_and_wait(&ring, (unsigned)count) != count) Fail("cannot submit", "io_uring");
  for (int k = 0; k < count; ++k) {
    struct io_uring_cqe* completion;
    if (io_uring_wait_cqe(&ring, &completion) != 0 || completion->res < 0) Fail("cannot sync", "io_uring");
    io_uring_cqe_seen(&ring, completion);
  }
  io_uring_queue_exit(&ring);
}

static void SyncOne(int fd, const char* name) {
  if (fsync(fd) != 0) Fail("cannot sync", name);
}

/* Opens the folders and syncs them together. */
static void SyncFolders(char folders[][4096], int count) {
  int fds[MaxFiles] = {0};
  for (int k = 0; k < count; ++k)
    if ((fds[k] = open(folders[k], O_RDONLY | O_DIRECTORY)) < 0) Fail("cannot open", folders[k]);
  if (count == 1) SyncOne(fds[0], folders[0]);
  else SyncTogether(fds, count);
  for (int k = 0; k < count; ++k) close(fds[k]);
}

/* Names the unnamed file fd beside path and renames it over path. */
static void PutInPlace(int fd, const char* path, int exclusive) {
  char self[64], temporary[4200];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (exclusive) {
    /* A name left by an earlier run with this pid is taken over. */
    if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0 &&
        (unlink(path) != 0 || linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0))
      Fail("cannot link", path);
    return;
  }
  snprintf(temporary, sizeof temporary, "%s.%d.tmp", path, (int)getpid());
  if (linkat(AT_FDCWD, self, AT_FDCWD, temporary, AT_SYMLINK_FOLLOW) != 0) Fail("cannot link", temporary);
  if (rename(temporary, path) != 0) Fail("cannot rename", path);
}

/* A small file replaced alone, synced as the counter is: file, rename, folder. */
static void ReplaceSynced(char folder[][4096], const char* path, const char* text) {
  int fd = WriteUnnamed(folder[0], text, strlen(text));
  SyncOne(fd, path);
  PutInPlace(fd, path, 0);
  close(fd);
  SyncFolders(folder, 1);
}

int main(int argc, char** argv) {
  if (argc < 4 || argc - 3 > (MaxFiles - 2) / 2) {
    fprintf(stderr, "usage: floor_add_io DIARY_DIR ADMIN_DIR ID...\n");
    return 2;
  }
  const char* diary = argv[1];
  const int diaries = argc - 3;
  char path[MaxFiles][4096], folder[MaxFiles][4096];
  int fds[MaxFiles], count = 0;

  snprintf(folder[0], sizeof folder[0], "%s/", argv[2]);
  snprintf(path[0], sizeof path[0], "%s/floor_counter.ini", argv[2]);
  ReadWhole(path[0]);
  for (int d = 0; d < diaries; ++d) {
    snprintf(path[1], sizeof path[1], "%s/%s/floor_year.bin", diary, argv[3 + d]);
    ReadWhole(path[1]);
  }
  /* The batch: the counter, the participants file, then a text and a year file per diary. */
  static const char Counter[] = "[ids]\nLastEntry=12345\n";
  char counterFolder[1][4096], counterPath[4096];
  snprintf(counterFolder[0], sizeof counterFolder[0], "%s", folder[0]);
  snprintf(counterPath, sizeof counterPath, "%s", path[0]);
  const int counterFd = WriteUnnamed(counterFolder[0], Counter, sizeof Counter - 1);
  int ids[MaxFiles];
  for (int d = 0; d < diaries; ++d) ids[d] = atoi(argv[3 + d]);
  snprintf(folder[0], sizeof folder[0], "%s/", diary);
  snprintf(path[0], sizeof path[0], "%s/floor_entry_%d.data", diary, (int)getpid());
  fds[count++] = WriteUnnamed(folder[0], ids, sizeof ids[0] * (size_t)diaries);
  for (int d = 0; d < diaries; ++d) {
    snprintf(folder[1 + d], sizeof folder[0], "%s/%s/", diary, argv[3 + d]);
    snprintf(path[1 + d], sizeof path[0], "%s/%s/floor_%d.appt", diary, argv[3 + d], (int)getpid());
    fds[count++] = WriteUnnamed(folder[1 + d], "Meeting", 7);
  }
  for (int d = 0; d < diaries; ++d) {
    snprintf(path[1 + diaries + d], sizeof path[0], "%s/%s/floor_year.bin", diary, argv[3 + d]);
    fds[count++] = WriteUnnamed(folder[1 + d], Year, sizeof Year);
  }
  fds[count++] = counterFd;
  SyncTogether(fds, count);
  PutInPlace(counterFd, counterPath, 0);
  SyncFolders(counterFolder, 1);
  PutInPlace(fds[0], path[0], 1);
  SyncFolders(folder, 1);
  for (int d = 0; d < diaries; ++d) PutInPlace(fds[1 + d], path[1 + d], 0);
  SyncFolders(folder + 1, diaries);
  for (int d = 0; d < diaries; ++d) PutInPlace(fds[1 + diaries + d], path[1 + diaries + d], 0);
  SyncFolders(folder + 1, diaries);
  for (int k = 0; k < count; ++k) close(fds[k]);

  snprintf(folder[0], sizeof folder[0], "%s/%s/", diary, argv[3]);
  snprintf(path[0], sizeof path[0], "%s/%s/floor_tokens.txt", diary, argv[3]);
  ReplaceSynced(folder, path[0], "token\n");

  snprintf(path[0], sizeof path[0], "%s/%s/floor_add.htm", diary, argv[3]);
  snprintf(path[1], sizeof path[1], "%s/%s/.floor_add.htm.%d.tmp", diary, argv[3], (int)getpid());
  FILE* page = fopen(path[1], "w");
  if (page == NULL) Fail("cannot write", path[1]);
  for (int k = 0; k < 40; ++k) fputs("<p>A page of about the size of a day view.</p>\n", page);
  if (fclose(page) != 0 || rename(path[1], path[0]) != 0) Fail("cannot write", path[0]);
  printf("Location: /diary/%s/floor_add.htm\r\n\r\n", argv[3]);
  return 0;
}

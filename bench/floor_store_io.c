/* The store reading of a week view and nothing else: for each participant one
 * listing of the folder, one read of the year file, and for every entry of the shown
 * days the read of its text file and of its participants file.
 *
 *   floor_store_io DIARY_DIR YEAR FIRST_SLOT LAST_SLOT ID...
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char Buffer[65536];

static long ReadWhole(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  long total = 0;
  ssize_t got;
  while ((got = read(fd, Buffer, sizeof Buffer)) > 0) total += got;
  close(fd);
  return total;
}

/* The slot and entry id of "<year>_<slot>_<id>.appt" or ".note" of the given year. */
static int ParseName(const char* name, const char* year, long* slot, char* id, size_t idSize) {
  size_t yearLength = strlen(year);
  if (strncmp(name, year, yearLength) != 0 || name[yearLength] != '_') return 0;
  char* end;
  *slot = strtol(name + yearLength + 1, &end, 10);
  if (end == name + yearLength + 1 || *end != '_') return 0;
  const char* idStart = end + 1;
  const char* dot = strchr(idStart, '.');
  if (dot == NULL || (strcmp(dot, ".appt") != 0 && strcmp(dot, ".note") != 0)) return 0;
  size_t length = (size_t)(dot - idStart);
  if (length == 0 || length >= idSize) return 0;
  memcpy(id, idStart, length);
  id[length] = '\0';
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: floor_store_io DIARY_DIR YEAR FIRST_SLOT LAST_SLOT ID...\n");
    return 2;
  }
  const char* diary = argv[1];
  const char* year = argv[2];
  long first = atol(argv[3]), last = atol(argv[4]), bytes = 0;
  char path[4096];
  for (int a = 5; a < argc; ++a) {
    snprintf(path, sizeof path, "%s/%s", diary, argv[a]);
    DIR* folder = opendir(path);
    if (folder == NULL) return 1;
    struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
      long slot;
      char id[32];
      if (!ParseName(entry->d_name, year, &slot, id, sizeof id) || slot < first || slot > last) continue;
      snprintf(path, sizeof path, "%s/%s/%s", diary, argv[a], entry->d_name);
      bytes += ReadWhole(path);
      snprintf(path, sizeof path, "%s/entry_%s.data", diary, id);
      bytes += ReadWhole(path);
    }
    closedir(folder);
    snprintf(path, sizeof path, "%s/%s/year%s.bin", diary, argv[a], year);
    bytes += ReadWhole(path);
  }
  return bytes > 0 ? 0 : 1;
}

/* The least a diary request can cost: a CGI process that writes one page file into
 * the user's folder (temporary file, then rename) and answers its Location line.
 * With "sync" it also syncs the file before the rename and the folder after it, as
 * every store write must: the least that a request changing one store file costs.
 *
 *   floor_cgi DIARY_DIR USER_ID [sync]
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char Page[] =
    "<html><head><title>Diary</title></head><body><p>A page of about the size of a day view."
    "</p></body></html>\n";

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && strcmp(argv[3], "sync") == 0)) {
    fprintf(stderr, "usage: floor_cgi DIARY_DIR USER_ID [sync]\n");
    return 2;
  }
  const int sync = argc == 4;
  char folder[4096], temporary[4200], page[4200];
  snprintf(folder, sizeof folder, "%s/%s", argv[1], argv[2]);
  snprintf(temporary, sizeof temporary, "%s/.floor.htm.%d.tmp", folder, (int)getpid());
  snprintf(page, sizeof page, "%s/floor.htm", folder);
  FILE* out = fopen(temporary, "w");
  if (out == NULL) return 1;
  for (int k = 0; k < 40; ++k) fputs(Page, out);
  if (sync && (fflush(out) != 0 || fsync(fileno(out)) != 0)) return 1;
  if (fclose(out) != 0 || rename(temporary, page) != 0) return 1;
  if (sync) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0 || fsync(fd) != 0) return 1;
    close(fd);
  }
  printf("Location: /diary/%s/floor.htm\r\n\r\n", argv[2]);
  return 0;
}

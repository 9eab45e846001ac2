/* The least a diary request can cost: a CGI process that writes one page file into
 * the user's folder (temporary file, then rename) and answers its Location line.
 *
 *   floor_cgi DIARY_DIR USER_ID
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char Page[] =
    "<html><head><title>Diary</title></head><body><p>A page of about the size of a day view."
    "</p></body></html>\n";

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor_cgi DIARY_DIR USER_ID\n");
    return 2;
  }
  char temporary[4096], page[4096];
  snprintf(temporary, sizeof temporary, "%s/%s/.floor.htm.%d.tmp", argv[1], argv[2], (int)getpid());
  snprintf(page, sizeof page, "%s/%s/floor.htm", argv[1], argv[2]);
  FILE* out = fopen(temporary, "w");
  if (out == NULL) return 1;
  for (int k = 0; k < 40; ++k) fputs(Page, out);
  if (fclose(out) != 0 || rename(temporary, page) != 0) return 1;
  printf("Location: /diary/%s/floor.htm\r\n\r\n", argv[2]);
  return 0;
}

/* The least a program of kvl's shape must do, to measure kvl against: a
 * child (the floor: one readdir pass over DIR, one fstatat per entry) lists
 * the directory into a file; the parent waits for it, reads the listing in
 * five passes of at most 1000 lines each, one per extension, writes each
 * matching line as a path line to a list file and deletes the listing.
 *
 *   shape FLOOR DIR
 *
 * It writes shape.lst and shape.kvl in the current directory, as kvl writes
 * DIRS.LST and DIRS.KVL.
 */
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

enum { MAX_LINES = 1000 };

static const char* const listing_name = "shape.lst";
static const char* const list_name = "shape.kvl";

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: shape FLOOR DIR\n");
    return 2;
  }
  char* child_argv[] = {argv[1], argv[2], (char*)listing_name, NULL};
  pid_t pid;
  int status;
  if (posix_spawn(&pid, argv[1], NULL, NULL, child_argv, environ) != 0 ||
      waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "shape: the listing failed\n");
    return 1;
  }
  FILE* listing = fopen(listing_name, "r");
  if (!listing) {
    perror(listing_name);
    return 1;
  }
  FILE* list = fopen(list_name, "w");
  if (!list) {
    perror(list_name);
    return 1;
  }
  /* Buffers as large as kvl's: one read takes in a pass's 1000 lines. */
  static char listing_buffer[256 * 1024], list_buffer[64 * 1024];
  setvbuf(listing, listing_buffer, _IOFBF, sizeof listing_buffer);
  setvbuf(list, list_buffer, _IOFBF, sizeof list_buffer);
  static const char* const extensions[] = {"ARJ", "LZH", "ZIP", "GIF", "TXT"};
  char line[4096];
  for (int pass = 0; pass < 5; ++pass) {
    rewind(listing);
    for (int n = 0; n < MAX_LINES && fgets(line, sizeof line, listing); ++n) {
      /* A line is "NAME SIZE": the extension follows the name's last dot. */
      char* blank = strrchr(line, ' ');
      if (!blank) continue;
      *blank = '\0';
      const char* dot = strrchr(line, '.');
      if (dot && strcasecmp(dot + 1, extensions[pass]) == 0)
        fprintf(list, "%s\\%s\r\n", argv[2], line);
    }
  }
  int failed = ferror(listing) || fclose(list) != 0;
  fclose(listing);
  if (unlink(listing_name) != 0) failed = 1;
  return failed;
}

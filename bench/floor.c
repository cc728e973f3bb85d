/* The least any lister must do, to measure kvl against: one readdir pass
 * over DIR, one fstatat per entry, and one buffered line per entry (name and
 * size) written to OUT.
 *
 *   floor DIR OUT
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor DIR OUT\n");
    return 2;
  }
  DIR* dir = opendir(argv[1]);
  if (!dir) {
    perror(argv[1]);
    return 1;
  }
  FILE* out = fopen(argv[2], "w");
  if (!out) {
    perror(argv[2]);
    return 1;
  }
  /* One buffer as large as kvlcmd's, so that both make as few writes. */
  static char buffer[1 << 20];
  setvbuf(out, buffer, _IOFBF, sizeof buffer);
  int fd = dirfd(dir);
  struct dirent* entry;
  struct stat st;
  while ((entry = readdir(dir))) {
    if (fstatat(fd, entry->d_name, &st, 0) == 0)
      fprintf(out, "%s %lld\n", entry->d_name, (long long)st.st_size);
  }
  int failed = fclose(out) != 0;
  closedir(dir);
  return failed;
}

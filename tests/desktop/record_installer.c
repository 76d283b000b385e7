/* qv-test-installer: stands in for a release's installer in the update tests. It writes its
   own path and its arguments, one per line, to the file named by QV_TEST_INSTALLER_RECORD
   (complete or not at all: written beside it, then renamed). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* record = getenv("QV_TEST_INSTALLER_RECORD");
  if (!record) return 2;
  char part[4096];
  if (snprintf(part, sizeof part, "%s.part", record) >= (int)sizeof part) return 2;
  FILE* out = fopen(part, "w");
  if (!out) return 1;
  for (int i = 0; i < argc; ++i) fprintf(out, "%s\n", argv[i]);
  if (fclose(out) != 0) return 1;
  return rename(part, record) == 0 ? 0 : 1;
}

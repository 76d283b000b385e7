/* first-screen X Y RRGGBB COMMAND...: starts COMMAND and prints the milliseconds until the
   screen pixel (X, Y) shows the colour RRGGBB; polls the X server directly every 5 ms. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: first-screen X Y RRGGBB COMMAND...\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]);
  const unsigned long want = strtoul(argv[3], NULL, 16);
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);

  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  int found = 0;
  while (now_ms() - start < 60000) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
      XDestroyImage(image);
      if (pixel == want) {
        found = 1;
        break;
      }
    }
    usleep(5000);
  }
  const double elapsed = now_ms() - start;
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  if (!found) {
    fprintf(stderr, "first-screen: colour never appeared\n");
    return 1;
  }
  printf("%.0f\n", elapsed);
  return 0;
}

/* Loaded with LD_PRELOAD into the program a start-up is timed for: on its first SDL_RenderPresent
 * (the first frame on screen) it writes "first_present_ns <CLOCK_MONOTONIC ns>" to the file
 * descriptor named by TESSARUNE_FIRST_PRESENT_FD. The program itself is not changed, so the game
 * and the bare program are timed the same way. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*Present)(void*);

void SDL_RenderPresent(void* renderer) {
  static Present real = NULL;
  static int reported = 0;
  if (!real) real = (Present)dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (reported) return;
  reported = 1;
  const char* fd = getenv("TESSARUNE_FIRST_PRESENT_FD");
  if (!fd) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const int n = snprintf(line, sizeof line, "first_present_ns %lld\n",
                         (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  if (n > 0 && write(atoi(fd), line, (size_t)n) < 0) {
    /* the bench is gone: nothing to tell */
  }
}

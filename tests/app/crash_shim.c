/* A fault injected into a library the program calls: loaded with LD_PRELOAD,
 * it stands in front of SDL's event poll and, at the 200th call (frames are
 * running by then), faults the way VERLET_TEST_CRASH names (segv, bus, ill,
 * fpe, abort) inside this library's own code; until then it passes each call
 * on to SDL. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static void crash(const char* how) {
    if (strcmp(how, "segv") == 0) {
        volatile int* volatile nowhere = NULL;
        *nowhere = 1;
    } else if (strcmp(how, "bus") == 0) {
        /* A page of a file that has no bytes there. */
        FILE* empty = tmpfile();
        volatile char* page = mmap(NULL, 4096, PROT_READ, MAP_PRIVATE, fileno(empty), 0);
        (void)page[0];
    } else if (strcmp(how, "ill") == 0) {
        __builtin_trap();
    } else if (strcmp(how, "fpe") == 0) {
        /* In the processor's own words: a C division by zero the compiler may
         * drop as undefined. */
        __asm__ volatile("xor %%ecx, %%ecx\n\tmov $1, %%eax\n\tcltd\n\tidiv %%ecx"
                         :
                         :
                         : "eax", "ecx", "edx");
    } else {
        abort();
    }
}

int SDL_PollEvent(void* event) {
    static int polls = 0;
    static int (*real)(void*) = NULL;
    const char* how = getenv("VERLET_TEST_CRASH");
    if (how && ++polls == 200) {
        crash(how);
    }
    if (!real) {
        real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    }
    return real(event);
}

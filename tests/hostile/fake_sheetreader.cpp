// A stand-in for orv_sheetreader that misbehaves as the first bytes of the workbook it is given
// say ("crash", "hang", "linger", "garbage", "exit", "silent", "abort"), so the tests can show that a
// reader that dies, hangs or talks nonsense costs the program nothing but the workbook.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    char mode[16] = {};
    if (FILE* f = std::fopen(argv[2], "rb")) {
        const size_t got = std::fread(mode, 1, sizeof mode - 1, f);
        mode[got] = '\0';
        std::fclose(f);
    }
    if (std::strncmp(mode, "crash", 5) == 0) {
        std::fputs("fake reader: crashing\n", stderr);
        std::raise(SIGSEGV);
    } else if (std::strncmp(mode, "abort", 5) == 0) {
        std::abort();
    } else if (std::strncmp(mode, "hang", 4) == 0) {
        for (;;)
            pause();
    } else if (std::strncmp(mode, "linger", 6) == 0) {
        // closes its output as if done, and stays
        std::fclose(stdout);
        for (;;)
            pause();
    } else if (std::strncmp(mode, "garbage", 7) == 0) {
        std::fputs("this is not an answer", stdout);
        return 0;
    } else if (std::strncmp(mode, "exit", 4) == 0) {
        return 1;
    }
    return 0; // "silent": exits at once without an answer
}

/*
 * Hands the command line to _Main and returns its result as the exit code.
 */
#include "startup.h"

int main(int argc, char* argv[])
{
    return _Main(argc, argv);
}

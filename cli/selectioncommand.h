#pragma once

// "tarnex-cli selection [options] FILE-or-FOLDER...": the selection table of a
// simulation study, from its fit tables and Mplus outputs (read in parallel,
// folders walked), or from the lines its shards wrote. Returns the exit status.
int runSelection(int argc, char* argv[]);

/*
 * Hands the command line to GatesimMain and returns its exit status.
 */
#include "cli/command.h"

int main(int argc, char** argv) { return gatesim::GatesimMain(argc, argv); }

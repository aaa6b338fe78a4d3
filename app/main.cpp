/*
 * Hands the arguments to RunEfir and exits with its result.
 */
#include "app/RunEfir.h"

int main(int argc, char** argv) { return RunEfir(argc, argv); }

#pragma once

// The program from start-up to shutdown: what main runs, and what the start-up benchmark runs.
int RunEfir(int argc, char** argv);

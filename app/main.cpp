// Start-up and shutdown come with the window; until then the program only starts.
int main() { return 0; }

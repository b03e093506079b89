// Start-up of Brisalune.
int main() { return 0; }

// Start-up of Tessaloure.
int main() { return 0; }

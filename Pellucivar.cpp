// Start-up of Pellucivar.
int main() { return 0; }

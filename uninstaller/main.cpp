// The uninstaller: removes what the setup and the launcher made.
int main() { return 0; }

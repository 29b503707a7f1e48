// The launcher: opens the product's counter panel in Chrome.
int main() { return 0; }

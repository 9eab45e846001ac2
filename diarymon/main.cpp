// Stub until the monitor is built.
int main() { return 1; }

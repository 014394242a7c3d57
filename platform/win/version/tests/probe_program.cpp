// A program that is only read: its version blob is what the tests look at.
int main() { return 0; }

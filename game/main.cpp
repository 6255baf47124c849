#include <cstdio>
int main() { std::puts("Skarnid Online"); return 0; }
